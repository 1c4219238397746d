/*
 * Plays a scripted session through the real viewer and keeps a copy of the display at each key.
 * The viewer alternates between Present, which replaces the current display, and NextKey, which
 * saves it before handing out a key. The saved displays are then checked and named in key order.
 */
#include "bench/session_screens.h"

#include <stdexcept>
#include <vector>

#include "bench/current_folder.h"
#include "core/driver.h"
#include "screens/viewer_screens.h"

namespace duvo::bench {
namespace {

class ScriptedFrontEnd : public FrontEnd {
public:
    explicit ScriptedFrontEnd(std::string keys) : keys_(std::move(keys)) {}

    void Present(const PcDisplay& display) override { shown_ = display; }
    KeyEvent NextKey() override {
        // A viewer that asks for more than the script holds gets the end of input and no extra
        // display is saved.
        if (next_ == keys_.size()) return KeyEvent::EndOfInput();
        // Saved before the key takes effect, so seen_[i] is the screen on which key i was pressed.
        seen_.push_back(shown_);
        return KeyEvent::Character(static_cast<std::uint8_t>(keys_[next_++]));
    }

    const std::vector<PcDisplay>& Seen() const { return seen_; }

private:
    std::string keys_;
    std::size_t next_ = 0;
    PcDisplay shown_;
    std::vector<PcDisplay> seen_;
};

}  // namespace

SessionScreens RecordSession(const std::filesystem::path& boardFolder) {
    ScriptedFrontEnd frontEnd("\r\rg\rx");
    int exitCode = 0;
    {
        CurrentFolder current(boardFolder);
        exitCode = RunViewer(frontEnd, StandardScreens());
    }
    const std::vector<PcDisplay>& seen = frontEnd.Seen();
    // Five keys must give five displays; this also guards the indexing below.
    if (exitCode != 0 || seen.size() != 5)
        throw std::runtime_error("the session on " + boardFolder.string() + " ended with exit code " +
                                 std::to_string(exitCode) + " after " + std::to_string(seen.size()) + " keys");
    if (seen[0].mode != DisplayMode::Graphics || seen[1].mode != DisplayMode::Text ||
        seen[3].mode != DisplayMode::Graphics || seen[4].mode != DisplayMode::Text)
        throw std::runtime_error("the session on " + boardFolder.string() + " did not show title, days and chart");
    return SessionScreens{seen[0], seen[1], seen[2], seen[3], seen[4]};
}

}  // namespace duvo::bench
