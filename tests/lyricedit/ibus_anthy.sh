#!/bin/bash
# A real input method in the real window: ibus with its Japanese engine
# (anthy, in hiragana) on a virtual X display. On the staff and in the menu
# the keys reach the program as they are, though the engine would make
# kana of them; in the lyrics editor "nihon" composes in place, exactly as
# the headless harness draws the same composition, SPACE and RETURN commit
# "日本", and F1 writes it.
#
# usage: ibus_anthy.sh ZEF_JQ SOURCE_DIR      (exit 77: skipped)
set -u
test_name=ibus
source "$(dirname "$0")/../support/xvfb.sh"
zef=$1
src=$2

# The engine is a Python program of the system's own Python.
export PATH=/usr/bin:/bin:$PATH
require_tools Xvfb xdotool import compare convert ibus-daemon ibus dbus-launch gsettings
engine=$(ls /usr/libexec/ibus-engine-anthy /usr/lib/ibus/ibus-engine-anthy 2>/dev/null | head -n1)
[ -n "$engine" ] || skip "ibus-anthy is not installed"
python3 -c 'import gi' 2>/dev/null || skip "python3-gi is not installed"

work=$(mktemp -d)
xvfb_pid=
zef_pid=
dbus_pid=
cleanup() {
  [ -n "$zef_pid" ] && kill "$zef_pid" 2>/dev/null
  [ -n "$dbus_pid" ] && { ibus exit >/dev/null 2>&1; kill "$dbus_pid" 2>/dev/null; }
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
# The input method's settings, caches and learning stay in here.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME" songs
ln -s "$src/data" data
time_arg="2024-01-01 12:00:00"

# The expected pictures, from the headless harness.
printf 'ESC "M" "Y" ime:"にほn"\n' > composing.keys
printf 'ESC "M" "Y" "日本"\n' > committed.keys
for name in composing committed; do
  "$zef" --headless --keys $name.keys --snap-dir ref_$name --time "$time_arg" data/ZEF_JQ.CFG >/dev/null 2>&1
  [ -f ref_$name/end.png ] || { echo "ibus: the headless run gave no $name picture"; exit 1; }
done
rm -f songs/*

start_xvfb "$work" || { echo "ibus: Xvfb did not start"; exit 1; }

eval "$(dbus-launch --sh-syntax)"
dbus_pid=$DBUS_SESSION_BUS_PID
export XMODIFIERS=@im=ibus SDL_IM_MODULE=ibus GTK_IM_MODULE=ibus
gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0  # hiragana
ibus-daemon --xim --daemonize --replace --panel=disable >"$work/ibus.log" 2>&1
ok=
for _ in $(seq 50); do
  # (its status is not to be relied on: ask which engine is set)
  ibus engine anthy >/dev/null 2>&1
  if [ "$(ibus engine 2>/dev/null)" = anthy ]; then ok=1; break; fi
  sleep 0.2
done
[ -n "$ok" ] || skip "ibus cannot start its Japanese engine here"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$zef" --scale 1 --time "$time_arg" data/ZEF_JQ.CFG >"$work/zef.log" 2>&1 &
zef_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name ZEF_JQ | head -n1)
[ -n "$wid" ] || { echo "ibus: no window appeared"; cat "$work/zef.log"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null

wait_for() {
  local want=$1 seconds=$2 diff=none
  for _ in $(seq $((seconds * 4))); do
    if import -window "$wid" shot.png 2>/dev/null; then
      diff=$(compare -metric AE shot.png "$want" null: 2>&1 | cut -d' ' -f1)
      if [ "${diff%.*}" -le 16 ] 2>/dev/null; then return 0; fi
    fi
    sleep 0.25
  done
  echo "ibus: the window never showed $want ($diff pixels differ)"
  cp shot.png "${IBUS_KEEP:-/tmp}/ibus_last_shot.png" 2>/dev/null
  return 1
}

sleep 1  # the title's fade-in
xdotool key Escape
xdotool type --delay 80 my        # menu letter, then the answer: no kana
xdotool type --delay 80 nihon
wait_for ref_composing/end.png 15 || exit 1
xdotool key space
sleep 0.5
xdotool key Return
wait_for ref_committed/end.png 10 || exit 1
xdotool key F1
for _ in $(seq 40); do [ -s songs/ZEF_JQ.WRD ] && break; sleep 0.25; done
printf '\x93\xfa\x96\x7b\r\n' > want.wrd
cmp -s songs/ZEF_JQ.WRD want.wrd || { echo "ibus: the lyrics file holds $(od -An -tx1 songs/ZEF_JQ.WRD 2>/dev/null)"; exit 1; }
echo "ibus: composed in place, committed and saved through ibus-anthy"
