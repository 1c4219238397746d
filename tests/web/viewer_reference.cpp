// The window's picture of the screen that the viewer waits on after some
// keys, for the web viewer's test to hold the canvas against.
//
//   viewer_reference BOARD_FOLDER KEYS OUT_FILE
//
// Runs the viewer in BOARD_FOLDER with KEYS (each byte a character key,
// "\n" as Enter) and writes the screen it shows when it asks for the key
// after them (or the last one, if it ended first) through the window's own
// screen image: RGBA, 640x400, the cursor shown, then the same again with
// it hidden.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "core/driver.h"
#include "platform/headless/headless_front_end.h"
#include "platform/window/screen_image.h"
#include "screens/viewer_screens.h"

namespace {

class ReferenceFrontEnd : public duvo::HeadlessFrontEnd {
public:
    using HeadlessFrontEnd::HeadlessFrontEnd;
    duvo::KeyEvent NextKey() override {
        if (KeysLeft() == 0 && !waitedOn_ && !Frames().empty()) waitedOn_ = Frames().back();
        return HeadlessFrontEnd::NextKey();
    }
    const duvo::PcDisplay& Screen() const { return waitedOn_ ? *waitedOn_ : Frames().back(); }

private:
    std::optional<duvo::PcDisplay> waitedOn_;
};

bool WriteImage(std::FILE* out, const duvo::RgbImage& image) {
    for (const duvo::RgbPixel pixel : image.pixels) {
        const unsigned char rgba[4] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                       static_cast<unsigned char>(pixel), 0xFF};
        if (std::fwrite(rgba, 1, 4, out) != 4) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: viewer_reference BOARD_FOLDER KEYS OUT_FILE\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    // The name the web viewer gives itself, for the failure's words.
    program_invocation_short_name = const_cast<char*>("duvoread");
    ReferenceFrontEnd frontEnd;
    frontEnd.QueueText(argv[2]);
    duvo::RunViewer(frontEnd, duvo::StandardScreens(), duvo::ReportDisplay::StandardOutputAndScreen);
    if (frontEnd.Frames().empty()) {
        std::fprintf(stderr, "viewer_reference: the viewer showed nothing\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 2;
    }
    const bool written = WriteImage(out, duvo::ComposeScreen(frontEnd.Screen(), duvo::CursorPhase::Shown)) &&
                         WriteImage(out, duvo::ComposeScreen(frontEnd.Screen(), duvo::CursorPhase::Hidden));
    return std::fclose(out) == 0 && written ? 0 : 1;
}
