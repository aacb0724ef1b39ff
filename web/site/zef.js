// The page's side of the machine: what the program's web backend
// (src/platform/web) asks of the browser, gathered in one object that each
// instance of the program finds as Module.zef. It keeps the events the
// program has not yet taken, wakes a program that waits for them, draws
// frames on the canvas, plays scheduled notes through Web Audio, keeps the
// songs folder in the browser's storage, and runs the buttons beside the
// screen.
'use strict';

const ZEF_DIR = '/zef';
const SONGS = ZEF_DIR + '/songs';
const SAMPLE_RATE = 48000;

// Browser key names that stand for machine keys (the PC key table of the
// program); the page keeps them from the browser (Tab would move the
// focus, F5 reload the page).
const MACHINE_KEYS = new Set([
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageDown', 'PageUp', 'Home', 'End', 'Delete',
  'Enter', 'Escape', 'Tab', 'Backspace',
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
]);

// ---- events for the program, and the wait that they end ----
function makeEvents() {
  const queue = [];
  let wake = null;
  const ev = {
    queue,
    // Set while the program waits in its key-poll loop with no key left
    // (the tests look for it); cleared by the next event it takes.
    idle: null,
    push(e) {
      queue.push(e);
      ev.wakeUp();
    },
    wakeUp() {
      const w = wake;
      wake = null;
      if (w) w();
    },
    take() {
      if (!queue.length) return null;
      ev.idle = null;
      return queue.shift();
    },
    keep(e) { queue.unshift(e); },
    // Resolves after ms, or at once when an event arrives.
    wait(ms) {
      return new Promise((resolve) => {
        if (queue.length) return resolve();
        const t = setTimeout(() => { wake = null; resolve(); }, Math.max(0, ms));
        wake = () => { clearTimeout(t); resolve(); };
      });
    },
    // Resolves when `ready()` holds, checked again after `next()` ms each
    // time, or at once when an event arrives.
    waitFor(ready, next) {
      return new Promise((resolve) => {
        let t = null;
        const step = () => {
          if (queue.length || ready()) { wake = null; return resolve(); }
          t = setTimeout(step, Math.max(1, next()));
        };
        wake = () => { clearTimeout(t); resolve(); };
        step();
      });
    },
  };
  return ev;
}

// ---- sound: Web Audio, opened by the first key or click ----
function makeAudio(events) {
  const audio = {
    ctx: null,
    sources: new Set(),
    // Only while a test looks (it sets recording): what the sound path
    // received, [audio clock seconds, "PLAY \"..\"" or "BEEP"], and every
    // scheduled buffer, for an offline render. Kept always, a long session
    // would hold the buffers of every note it ever played.
    recording: false,
    entries: [],
    scheduled: [],
    open() {
      if (!audio.ctx) {
        const Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return;
        try {
          audio.ctx = new Ctx({ sampleRate: SAMPLE_RATE });
        } catch (e) {
          audio.ctx = new Ctx();
        }
      }
      if (audio.ctx.state === 'suspended') audio.ctx.resume();
      audio.restLater();
    },
    opened: false,    // it has run once: the page may sound from now on
    restTimer: null,
    // True when the page may sound. A context put to rest is woken: its
    // clock stands still until it runs again, and the notes wait with it.
    ready() {
      if (!audio.ctx) return false;
      if (audio.ctx.state === 'running') audio.opened = true;
      if (audio.ctx.state === 'suspended' && audio.opened) audio.ctx.resume();
      return audio.opened && audio.ctx.state !== 'closed';
    },
    // An open context keeps the browser's audio thread busy: a few quiet
    // seconds after the last sound it is put to rest.
    restLater() {
      clearTimeout(audio.restTimer);
      const ctx = audio.ctx;
      let end = ctx.currentTime;
      for (const s of audio.sources) end = Math.max(end, s.endsAt);
      audio.restTimer = setTimeout(() => {
        if (audio.sources.size) return audio.restLater();
        ctx.suspend();
      }, (end - ctx.currentTime) * 1000 + 3000);
    },
    time() { return audio.ctx ? audio.ctx.currentTime : 0; },
    bufferOf(int16) {
      const buf = audio.ctx.createBuffer(1, int16.length, SAMPLE_RATE);
      const data = buf.getChannelData(0);
      for (let i = 0; i < int16.length; ++i) data[i] = int16[i] / 32768;
      return buf;
    },
    schedule(int16, when) {
      const ctx = audio.ctx;
      const buf = audio.bufferOf(int16);
      const src = ctx.createBufferSource();
      src.buffer = buf;
      src.connect(ctx.destination);
      src.onended = () => audio.sources.delete(src);
      src.endsAt = when + buf.duration;
      // A note the run is late for is heard from where it would be by now.
      const late = Math.max(0, ctx.currentTime - when);
      if (late >= buf.duration) return;
      audio.sources.add(src);
      if (ctx.state === 'suspended') ctx.resume();
      src.start(when + late, late);
      audio.restLater();
      if (audio.recording && audio.scheduled.length < 20000) audio.scheduled.push({ buffer: buf, when: when + late, offset: late });
    },
    // The note preview: a voice of its own, heard at once.
    previewing: null,
    preview(int16) {
      audio.cutPreview();
      const ctx = audio.ctx;
      const src = ctx.createBufferSource();
      src.buffer = audio.bufferOf(int16);
      const gain = ctx.createGain();
      src.connect(gain).connect(ctx.destination);
      src.endsAt = ctx.currentTime + src.buffer.duration;
      src.onended = () => audio.sources.delete(src);
      audio.sources.add(src);
      if (ctx.state === 'suspended') ctx.resume();
      src.start();
      audio.previewing = { src, gain };
      audio.restLater();
    },
    // Ends the preview within 2 ms, faded so that it does not click.
    cutPreview() {
      const p = audio.previewing;
      if (!p) return;
      audio.previewing = null;
      const t = audio.ctx.currentTime;
      p.gain.gain.setValueAtTime(1, t);
      p.gain.gain.linearRampToValueAtTime(0, t + 0.002);
      try { p.src.stop(t + 0.003); } catch (e) { /* ended already */ }
    },
    stop() {
      for (const s of audio.sources) {
        try { s.stop(); } catch (e) { /* not started yet */ }
      }
      audio.sources.clear();
    },
    // Until the audio clock reaches `until` seconds, or an event arrives.
    wait(until) {
      return events.waitFor(() => audio.time() >= until, () => (until - audio.time()) * 1000);
    },
    log(text, when) {
      if (audio.recording && audio.entries.length < 100000) audio.entries.push([when, text]);
    },
    // Renders what was scheduled since `from` seconds offline: the samples
    // a listener would have heard, as one Float32Array from `from` on.
    async renderOffline(from, seconds) {
      const ctx = new OfflineAudioContext(1, Math.ceil(seconds * SAMPLE_RATE), SAMPLE_RATE);
      for (const s of audio.scheduled) {
        if (s.when + s.buffer.duration < from || s.when > from + seconds) continue;
        const src = ctx.createBufferSource();
        src.buffer = s.buffer;
        src.connect(ctx.destination);
        src.start(Math.max(0, s.when - from), s.offset + Math.max(0, from - s.when));
      }
      const rendered = await ctx.startRendering();
      return rendered.getChannelData(0);
    },
  };
  return audio;
}

// ---- the songs folder in the browser's storage ----
function songFiles(FS) {
  return FS.readdir(SONGS).filter((n) => n !== '.' && n !== '..' && FS.isFile(FS.stat(SONGS + '/' + n).mode));
}

function persist(FS) {
  return new Promise((resolve) => FS.syncfs(false, (err) => {
    if (err) console.error('zef_jq: storing the songs folder:', err);
    resolve(err ? 1 : 0);
  }));
}

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The program's export mode, run in an instance of its own: the editor's
// instance keeps running meanwhile. Returns the output's bytes.
async function exportScore(kind, name, bytes) {
  const out = kind === 'wav' ? 'OUT.WAV' : 'OUT.MID';
  const args = [kind === 'wav' ? '--export-wav' : '--export-midi', 'IN.MDC', out];
  let err = '';
  const m = await createZef({
    zef: {},
    print: (t) => console.log(t),
    printErr: (t) => { err += t + '\n'; console.warn(t); },
    preRun: [(mod) => { mod.FS.writeFile('/IN.MDC', bytes); }],
  });
  let status = 0;
  try {
    status = m.callMain(args) || 0;
  } catch (e) {
    status = e && typeof e.status === 'number' ? e.status : 1;
  }
  let result = null;
  try { result = m.FS.readFile('/' + out); } catch (e) { console.warn('zef_jq: no ' + out + ': ' + e); }
  if (!result || status !== 0) throw new Error(err.trim() || 'the export failed (status ' + status + ')');
  return result;
}

// ---- the page ----
function startZef() {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const g = canvas.getContext('2d', { alpha: false });
  const field = document.getElementById('keys');
  const screen = document.getElementById('screen');
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');
  const fileList = document.getElementById('files');

  const events = makeEvents();
  const audio = makeAudio(events);
  const page = {
    events,
    audio,
    machineClock: params.get('clock') === 'machine',
    frames: 0,
    firstFrameMs: null,
    compositions: 0,
    exitStatus: null,
    module: null,
  };
  window.zefPage = page;

  const zef = {
    machineClock: page.machineClock,
    takeEvent: events.take,
    keepEvent: events.keep,
    waitEvent: (ms) => events.wait(ms),
    idling() { events.idle = { at: performance.now() }; },
    present(pixels, top, rows) {
      g.putImageData(new ImageData(new Uint8ClampedArray(pixels), 640, rows), 0, top);
      if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
      page.frames++;
    },
    persist: () => persist(page.module.FS).then((r) => { refreshFiles(); return r; }),
    setTitle(t) {
      document.title = t;
      page.unsaved = t.startsWith('*');
    },
    textInput(on) {
      const had = document.activeElement === field || document.activeElement === canvas;
      page.textInput = on;
      if (!on) field.value = '';
      if (had) focus();
    },
    // The input method's candidate window opens beside the field's cursor.
    textSpot(row, column) {
      field.style.left = ((column - 1) / 80 * 100) + '%';
      field.style.top = (row / 25 * 100) + '%';
    },
    audio,
  };

  // Keys: machine keys from key presses everywhere; text from the field
  // while a text field of the program has the keyboard (typed, or composed
  // by an input method), else from key presses on the canvas, where no
  // input method stands between the note keys and the program.
  page.textInput = false;
  const focus = () => (page.textInput ? field : canvas).focus({ preventScroll: true });
  const machineKey = (e) => {
    if (MACHINE_KEYS.has(e.key)) return 'K' + e.key + ' ' + (e.shiftKey ? 'S' : '') + (e.ctrlKey ? 'C' : '');
    if (e.ctrlKey && !e.altKey && !e.metaKey && /^[a-zA-Z]$/.test(e.key)) return 'K' + e.key + ' C';
    return null;
  };
  const onKey = (e, typing) => {
    audio.open();
    if (e.isComposing || e.keyCode === 229) return;
    const k = machineKey(e);
    if (k !== null) {
      e.preventDefault();
      events.push(k);
    } else if (typing && e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      events.push('T' + e.key);
    }
  };
  canvas.addEventListener('keydown', (e) => onKey(e, true));
  field.addEventListener('keydown', (e) => onKey(e, false));
  field.addEventListener('input', (e) => {
    if (e.isComposing) return;
    if (field.value) events.push('T' + field.value);
    field.value = '';
  });
  field.addEventListener('compositionupdate', (e) => events.push('P' + (e.data || '')));
  field.addEventListener('compositionend', (e) => {
    page.compositions++;
    events.push('P');
    if (e.data) events.push('T' + e.data);
    field.value = '';
  });
  for (const el of [field, canvas]) {
    el.addEventListener('focus', () => screen.classList.add('focused'));
    el.addEventListener('blur', () => screen.classList.remove('focused'));
  }
  screen.addEventListener('pointerdown', (e) => {
    audio.open();
    e.preventDefault();
    focus();
  });
  // Unsaved work (the title starts with "*"): the browser asks before the
  // page goes, as it cannot give the program time to rescue it.
  window.addEventListener('beforeunload', (e) => {
    if (page.unsaved && page.exitStatus === null) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // The buttons.
  function refreshFiles() {
    if (!page.module) return;
    const FS = page.module.FS;
    const chosen = fileList.value;
    let names = [];
    try { names = songFiles(FS); } catch (e) { /* not mounted yet */ }
    // Scores first, the latest changed first: the one the buttons act on
    // unless another is chosen. Then the other files (lyrics, the
    // recovery file), latest first too.
    const isScore = (n) => /\.MDC$/i.test(n);
    names.sort((a, b) => (isScore(b) - isScore(a)) ||
      (FS.stat(SONGS + '/' + b).mtime - FS.stat(SONGS + '/' + a).mtime));
    fileList.replaceChildren(...names.map((n) => new Option(n, n)));
    if (names.includes(chosen)) fileList.value = chosen;
  }
  fileList.addEventListener('pointerdown', refreshFiles);
  fileList.addEventListener('focus', refreshFiles);
  const say = (t) => { status.textContent = t; };
  document.getElementById('upload').addEventListener('change', async (e) => {
    const FS = page.module.FS;
    for (const f of e.target.files) FS.writeFile(SONGS + '/' + f.name, new Uint8Array(await f.arrayBuffer()));
    await persist(FS);
    refreshFiles();
    say(e.target.files.length + ' file(s) put in the songs folder');
    e.target.value = '';
    focus();
  });
  const chosenFile = () => {
    refreshFiles();
    const name = fileList.value;
    if (!name) say('the songs folder is empty');
    return name;
  };
  document.getElementById('download').addEventListener('click', () => {
    const name = chosenFile();
    if (name) download(name, page.module.FS.readFile(SONGS + '/' + name));
    focus();
  });
  for (const kind of ['wav', 'midi']) {
    document.getElementById(kind).addEventListener('click', async () => {
      const name = chosenFile();
      if (!name) return;
      say('exporting ' + name + ' ...');
      try {
        const bytes = await exportScore(kind, name, page.module.FS.readFile(SONGS + '/' + name));
        const base = name.replace(/\.[^.]*$/, '');
        download(base + (kind === 'wav' ? '.wav' : '.mid'), bytes, kind === 'wav' ? 'audio/wav' : 'audio/midi');
        say(name + ': ' + kind.toUpperCase() + ' exported');
      } catch (err) {
        say(name + ': ' + err.message);
      }
      focus();
    });
  }

  const args = ['data/ZEF_JQ.CFG'];
  if (params.get('time')) args.unshift('--time', params.get('time'));
  createZef({
    zef,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    preRun: [(m) => {
      const FS = m.FS;
      for (const d of [ZEF_DIR, SONGS]) {
        try { FS.mkdir(d); } catch (e) { /* made by the data package */ }
      }
      FS.mount(FS.filesystems.IDBFS, {}, SONGS);
      m.addRunDependency('songs');
      FS.syncfs(true, (err) => {
        if (err) console.error('zef_jq: reading the songs folder:', err);
        m.removeRunDependency('songs');
      });
      FS.chdir(ZEF_DIR);
    }],
    onExit: (code) => {
      page.exitStatus = code;
      notice.textContent = 'The editor has ended. Reload the page to start it again.';
      notice.hidden = false;
    },
  }).then((m) => {
    page.module = m;
    refreshFiles();
    focus();
    m.callMain(args);
  });
}
