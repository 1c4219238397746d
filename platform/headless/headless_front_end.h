#pragma once

// A front end with no device: keys come from a script, and every presented
// display is kept as a copy. Tests drive the whole program through it.

#include <deque>
#include <string_view>
#include <vector>

#include "platform/front_end.h"

namespace duvo {

class HeadlessFrontEnd : public FrontEnd {
public:
    HeadlessFrontEnd() = default;
    explicit HeadlessFrontEnd(std::vector<KeyEvent> keys) : keys_(keys.begin(), keys.end()) {}

    void QueueKey(KeyEvent key) { keys_.push_back(key); }
    // Each byte as a character key; '\n' is queued as Enter (13).
    void QueueText(std::string_view text);

    void Present(const PcDisplay& display) override { frames_.push_back(display); }
    // The next scripted key; when the script is used up, EndOfInput.
    KeyEvent NextKey() override;
    void Close() override { closed_ = true; }

    const std::vector<PcDisplay>& Frames() const { return frames_; }
    std::size_t KeysLeft() const { return keys_.size(); }
    bool Closed() const { return closed_; }

private:
    std::deque<KeyEvent> keys_;
    std::vector<PcDisplay> frames_;
    bool closed_ = false;
};

}  // namespace duvo
