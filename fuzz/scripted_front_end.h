#pragma once

// A front end for the fuzzers: presenting costs nothing, keys come from a
// list, and once the list is used up every key is `whenEmpty` (Enter lets a
// graphics screen return; EndOfInput stops the program like Ctrl-Break).

#include <deque>

#include "platform/front_end.h"

namespace duvo::fuzz {

class ScriptedFrontEnd : public FrontEnd {
public:
    explicit ScriptedFrontEnd(KeyEvent whenEmpty) : whenEmpty_(whenEmpty) {}

    void QueueKey(KeyEvent key) { keys_.push_back(key); }

    void Present(const PcDisplay&) override {}
    KeyEvent NextKey() override {
        if (keys_.empty()) return whenEmpty_;
        const KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
    }

private:
    std::deque<KeyEvent> keys_;
    KeyEvent whenEmpty_;
};

}  // namespace duvo::fuzz
