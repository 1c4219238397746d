#pragma once

// The viewer in a desktop window (SDL2): the PC's screen in exact colours at
// 4:3, and the PC keyboard's codes.
//
// The window opens at the first Present or NextKey, not before, so a stop
// that comes earlier (a missing or bad input file) reports on standard
// output and exits without a window ever showing. Close() closes it.
//
// Drawing goes into SDL's window surface on the CPU (screen_painter.h): a GL
// renderer would cost more start-up time and memory than this picture needs.
//
// With no display SDL would quietly choose its offscreen driver and show
// nothing to anyone. So unless a driver was asked for by name (SDL_VIDEODRIVER,
// which the tests set to "dummy"), no DISPLAY or WAYLAND_DISPLAY, a desktop
// that cannot be reached, or SDL landing on offscreen all count as no
// display: one line on standard error, and the next key read stops the
// program with exit code 1.
//
// NextKey blocks in SDL's event wait. In text mode it wakes only to blink the
// cursor; in graphics mode it waits for events alone. Exposure and resizing
// redraw the last presented display. Keys: window_keys.h; F11 and Alt-Enter
// toggle full screen. Closing the window ends the program as Ctrl-Break does.
// A folder dropped on the window ends the run too, so the program can show
// the board in it (DroppedFolder); other drops are passed over.

#include <deque>
#include <optional>
#include <string>

#include "platform/front_end.h"
#include "platform/pc_display.h"
#include "platform/window/screen_image.h"
#include "platform/window/window_geometry.h"

union SDL_Event;
struct SDL_Window;

namespace duvo {

inline constexpr int kNoDisplayExitCode = 1;
// A PC's cursor is on for 16 frames of a 60 Hz picture, then off for 16.
inline constexpr int kCursorBlinkPhase_ms = 267;

struct WindowOptions {
    // The window's first size; by default the largest multiple of 640x480
    // that fits the desktop.
    std::optional<PixelSize> windowSize;
    // UTF-8, as the desktop shows it.
    std::string title = "DuvoRead";
};

// The exit code of a run that a folder dropped on the window ended, so
// that the program can start again in it.
inline constexpr int kBoardDroppedExitCode = 0;

class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd() = default;
    explicit WindowFrontEnd(WindowOptions options) : options_(options) {}
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    void Present(const PcDisplay& display) override;
    KeyEvent NextKey() override;
    void Close() override;

    // What the window shows now, read back from its surface; empty before it
    // opens. For tests.
    RgbImage WindowPixels() const;
    bool FullScreen() const;
    // A folder dropped on the window, which ended the run (at the next key
    // read, with kBoardDroppedExitCode); empty if none was.
    const std::string& DroppedFolder() const { return droppedFolder_; }

private:
    enum class WindowState { NotOpened, Open, NoDisplay, Closed };

    bool EnsureOpen();
    bool OpenWindow();
    void Redraw();
    void HandleEvent(const SDL_Event& event);
    void ToggleFullScreen();
    void FollowCursorBlink();
    bool Blinking() const;

    WindowOptions options_;
    WindowState state_ = WindowState::NotOpened;
    SDL_Window* window_ = nullptr;
    PcDisplay display_;
    CursorPhase cursorPhase_ = CursorPhase::Shown;
    std::deque<KeyEvent> keys_;
    // A printable key that became a PC code (Alt-X, Ctrl-A) may also bring
    // its text ("x"), which is not a key of its own.
    bool dropNextText_ = false;
    bool closeRequested_ = false;
    std::string droppedFolder_;
    // The window's size before full screen, given back on leaving it.
    PixelSize windowedSize_;
};

}  // namespace duvo
