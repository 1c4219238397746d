#include "platform/window/window_front_end.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/program_halt.h"
#include "platform/window/screen_painter.h"
#include "platform/window/window_keys.h"

namespace duvo {
namespace {

constexpr std::string_view kProgramName = "duvoread-window";
constexpr std::string_view kNoDisplay = "no display to open a window on";

// One line on standard error. SDL's messages can quote the environment, so
// control characters are shown as "?", never sent to the terminal.
void ReportFailure(std::string_view what, std::string_view detail) {
    std::string line = std::string(kProgramName) + ": " + std::string(what);
    if (!detail.empty()) line += ": " + std::string(detail);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

CursorPhase PhaseAt(Uint64 ticks_ms) {
    return (ticks_ms / kCursorBlinkPhase_ms) % 2 == 0 ? CursorPhase::Shown : CursorPhase::Hidden;
}

PixelSize DesktopSize() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return {usable.w, usable.h};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return kBaseWindowSize;
}

}  // namespace

WindowFrontEnd::~WindowFrontEnd() { Close(); }

void WindowFrontEnd::Present(const PcDisplay& display) {
    display_ = display;
    if (EnsureOpen()) Redraw();
}

KeyEvent WindowFrontEnd::NextKey() {
    if (!EnsureOpen()) throw ProgramHalt{kNoDisplayExitCode, {}};
    for (;;) {
        if (!keys_.empty()) {
            const KeyEvent key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (closeRequested_) return KeyEvent::CtrlBreak();
        if (!droppedFolder_.empty()) throw ProgramHalt{kBoardDroppedExitCode, {}};

        SDL_Event event;
        if (Blinking()) {
            const Uint64 now_ms = SDL_GetTicks64();
            const auto untilBlink_ms = static_cast<int>(kCursorBlinkPhase_ms - now_ms % kCursorBlinkPhase_ms);
            if (SDL_WaitEventTimeout(&event, untilBlink_ms)) HandleEvent(event);
            FollowCursorBlink();
        } else if (SDL_WaitEvent(&event)) {
            HandleEvent(event);
        } else {
            // The event queue itself failed; waiting again would spin.
            return KeyEvent::EndOfInput();
        }
    }
}

void WindowFrontEnd::Close() {
    if (state_ == WindowState::Open) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
    }
    if (state_ != WindowState::NoDisplay) state_ = WindowState::Closed;
}

RgbImage WindowFrontEnd::WindowPixels() const {
    if (state_ != WindowState::Open) return {};
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface ? ReadSurface(*surface) : RgbImage{};
}

bool WindowFrontEnd::FullScreen() const {
    return state_ == WindowState::Open && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool WindowFrontEnd::EnsureOpen() {
    if (state_ == WindowState::NotOpened) state_ = OpenWindow() ? WindowState::Open : WindowState::NoDisplay;
    return state_ == WindowState::Open;
}

bool WindowFrontEnd::OpenWindow() {
    // A Ctrl-C in the shell that started us should end the program as it
    // does any other, not arrive as a polite request to close the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a desktop SDL would end up on a driver that shows nothing.
    // Only a desktop that is announced is tried: probing Wayland with no
    // WAYLAND_DISPLAY makes its library complain on standard error.
    const bool driverNamed = IsSet("SDL_VIDEODRIVER");
    if (!driverNamed && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        ReportFailure(kNoDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    if (!driverNamed && !IsSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        ReportFailure(driverNamed ? "cannot open a window" : kNoDisplay, SDL_GetError());
        return false;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!driverNamed && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        ReportFailure(kNoDisplay, "the desktop could not be reached");
        return false;
    }
    // On X11 the window surface can be a plain shared-memory image; left to
    // itself SDL backs it with a GL texture, which costs far more memory and
    // start-up time. Other desktops (Wayland) have only the texture way.
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const PixelSize size = options_.windowSize.value_or(DefaultWindowSize(DesktopSize()));
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width_px,
                               size.height_px, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        ReportFailure("cannot open a window", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWindowSize.width_px, kMinimumWindowSize.height_px);
    SDL_StartTextInput();
    return true;
}

bool WindowFrontEnd::Blinking() const { return display_.mode == DisplayMode::Text; }

void WindowFrontEnd::Redraw() {
    cursorPhase_ = PhaseAt(SDL_GetTicks64());
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // A minimised window may have no surface; the next exposure redraws.
    if (surface == nullptr) return;
    if (PaintScreen(ComposeScreen(display_, cursorPhase_), *surface)) SDL_UpdateWindowSurface(window_);
}

void WindowFrontEnd::FollowCursorBlink() {
    if (PhaseAt(SDL_GetTicks64()) != cursorPhase_) Redraw();
}

void WindowFrontEnd::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Redraw();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            dropNextText_ = false;
            const WindowKeyPress press =
                TranslateKeyDown(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod);
            if (press.action == WindowKeyPress::Action::Key) {
                keys_.push_back(press.key);
                // Only a printable key (Alt-X, Ctrl-A) also brings text.
                const SDL_Keycode keycode = event.key.keysym.sym;
                dropNextText_ = keycode >= ' ' && keycode < 0x7F;
            } else if (press.action == WindowKeyPress::Action::ToggleFullScreen && event.key.repeat == 0) {
                ToggleFullScreen();
            }
            break;
        }
        case SDL_DROPFILE: {
            const std::string dropped = event.drop.file != nullptr ? event.drop.file : "";
            SDL_free(event.drop.file);
            std::error_code error;
            if (!dropped.empty() && std::filesystem::is_directory(dropped, error)) droppedFolder_ = dropped;
            break;
        }
        case SDL_TEXTINPUT:
            if (dropNextText_) {
                dropNextText_ = false;
                break;
            }
            for (const KeyEvent& key : TextInputKeys(event.text.text)) keys_.push_back(key);
            break;
        default:
            break;
    }
}

void WindowFrontEnd::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full) {
        SDL_SetWindowFullscreen(window_, 0);
        // Where no window manager carried out the full screen (a bare X
        // server, a kiosk), SDL still takes the window for the desktop's
        // size and would paint it so, cut off, from then on: setting the
        // size the window had puts SDL's idea and the window back together.
        PixelSize now;
        SDL_GetWindowSize(window_, &now.width_px, &now.height_px);
        if (now != windowedSize_) SDL_SetWindowSize(window_, windowedSize_.width_px, windowedSize_.height_px);
    } else {
        SDL_GetWindowSize(window_, &windowedSize_.width_px, &windowedSize_.height_px);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    Redraw();
}

}  // namespace duvo
