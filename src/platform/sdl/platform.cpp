// The window: the 640 x 400 screen at an integer scale, letterboxed when
// the window is resized, Alt+Enter or F11 for the full screen. A frame is
// presented only when the screen model changed (or the window needs it).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/close_request.h"
#include "platform/sdl/sdl.h"

namespace pf::sdl {

namespace {
constexpr int kIdleWaitMs = 20;

constexpr const char* kNoDisplay =
    "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
    "use --headless for a run without a window";

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// SDL falls back to its invisible drivers when no window system answers.
// They stay available to whoever asks for one by SDL_VIDEODRIVER.
bool invisible_driver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

SdlPlatform::Session::Session() {
  // The program handles SIGTERM and SIGHUP itself (close_request.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool driver_chosen = env_set("SDL_VIDEODRIVER");
  if (!driver_chosen && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) throw NoDisplay(kNoDisplay);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start the window system: ") + SDL_GetError());
  if (!driver_chosen && invisible_driver(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    throw NoDisplay(kNoDisplay);
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    std::fprintf(stderr, "zef_jq: no sound (%s)\n", SDL_GetError());
}

SdlPlatform::Session::~Session() { SDL_Quit(); }

SdlPlatform::SdlPlatform(const Options& opt)
    : session_(),
      frame_(kScreenWidth * kScreenHeight),
      next_(kScreenWidth * kScreenHeight),
      keyboard_(*this),
      sound_(*this),
      clock_(*this, parse_fixed_time(opt.fixed_time)),
      process_([this] {
        drop_keys_ = true;
        pump(0);
        drop_keys_ = false;
      }) {
  const int scale = opt.scale < 1 ? 1 : opt.scale;
  window_ = SDL_CreateWindow("ZEF_JQ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_StartTextInput();
  keys = &keyboard_;
  sound = &sound_;
  clock = &clock_;
  process = &process_;
  present(true);
}

SdlPlatform::~SdlPlatform() {
  SDL_StopTextInput();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlPlatform::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty_ = true;
}

void SdlPlatform::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      request_close();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) request_close();
      dirty_ = true;  // exposed, resized, shown: draw again
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dirty_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const Uint16 mod = e.key.keysym.mod;
      if (is_fullscreen_toggle(sym, mod)) {
        if (!e.key.repeat) toggle_fullscreen();
        break;
      }
      if (drop_keys_) break;
      if (auto k = key_for(sym, mod)) keyboard_.on_key(*k);
      break;
    }
    case SDL_TEXTINPUT:
      if (drop_keys_) break;
      for (const std::string& k : text_keys(e.text.text)) keyboard_.on_key(k);
      break;
    default:
      break;
  }
}

void SdlPlatform::pump(int timeout_ms) {
  SDL_Event e;
  // A wait that ends without an event has just looked at the queue; only
  // an event calls for another look.
  const bool look = timeout_ms <= 0 || SDL_WaitEventTimeout(&e, timeout_ms);
  if (timeout_ms > 0 && look) handle(e);
  while (look && SDL_PollEvent(&e)) handle(e);
  present(false);
  sound_.rest_device();
  last_pump_ = std::chrono::steady_clock::now();
}

void SdlPlatform::pump_if_stale() {
  if (std::chrono::steady_clock::now() - last_pump_ >= std::chrono::milliseconds(2)) pump(0);
}

void SdlPlatform::present(bool force) {
  if (!force && !dirty_ && screen.generation() == shown_generation_) return;
  if (screen.generation() != shown_generation_) {
    screen.compose(next_.data());
    // Only the rows that changed go to the texture (the clock changes a
    // few rows a second).
    int top = 0, bottom = kScreenHeight - 1;
    const auto row_same = [&](int y) {
      return std::equal(next_.begin() + y * kScreenWidth, next_.begin() + (y + 1) * kScreenWidth,
                        frame_.begin() + y * kScreenWidth);
    };
    if (!force) {
      while (top <= bottom && row_same(top)) ++top;
      while (bottom >= top && row_same(bottom)) --bottom;
    }
    if (top <= bottom) {
      SDL_Rect r{0, top, kScreenWidth, bottom - top + 1};
      SDL_UpdateTexture(texture_, &r, next_.data() + top * kScreenWidth, kScreenWidth * 4);
      std::copy(next_.begin() + top * kScreenWidth, next_.begin() + (bottom + 1) * kScreenWidth,
                frame_.begin() + top * kScreenWidth);
    }
    shown_generation_ = screen.generation();
    if (top > bottom && !dirty_) return;  // nothing visible changed
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  dirty_ = false;
}

void SdlPlatform::idle() {
  check_close();
  // Keys and window events end the wait at once; the limit only bounds how
  // late a loop that waits for nothing but time (the clock field) looks
  // again. Each wake-up costs a little CPU, so it is not shorter.
  pump(kIdleWaitMs);
  check_close();
}

}  // namespace pf::sdl

namespace pf {

std::unique_ptr<Platform> make_sdl(const Options& opt) {
  watch_close_signals();
  return std::make_unique<sdl::SdlPlatform>(opt);
}

}  // namespace pf
