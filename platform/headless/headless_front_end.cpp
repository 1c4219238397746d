/*
 * Serves scripted keys first in, first out, and answers EndOfInput without waiting once none are
 * left.
 */
#include "platform/headless/headless_front_end.h"

namespace duvo {

void HeadlessFrontEnd::QueueText(std::string_view text) {
    for (char c : text) QueueKey(KeyEvent::Character(c == '\n' ? 13 : static_cast<std::uint8_t>(c)));
}

KeyEvent HeadlessFrontEnd::NextKey() {
    if (keys_.empty()) return KeyEvent::EndOfInput();
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace duvo
