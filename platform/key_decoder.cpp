// Placeholder until the decoder lands.
#include "platform/key_decoder.h"
namespace duvo {
void KeyDecoder::Feed(std::uint8_t byte, std::vector<KeyEvent>& out) { out.push_back(KeyEvent::Character(byte)); }
void KeyDecoder::Timeout(std::vector<KeyEvent>&) {}
bool KeyDecoder::Pending() const { return false; }
}  // namespace duvo
