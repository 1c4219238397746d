#include "programs/duvostat/failure.h"

namespace duvo::stat {

std::string QuoteForMessage(std::string_view text) {
    constexpr std::size_t kShown_bytes = 40;
    if (text.size() <= kShown_bytes) return "\"" + std::string(text) + "\"";
    std::size_t cut = kShown_bytes;
    // Cut before a whole character, not inside one.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + std::string(text.substr(0, cut)) + "...\"";
}

}  // namespace duvo::stat
