#pragma once

// Standard base64 with padding: the PNG in a kitty picture's escape
// sequences, and the board's files in the viewer's web page.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace duvo {

std::string Base64(std::span<const std::uint8_t> bytes);

inline std::string Base64(std::string_view bytes) {
    return Base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace duvo
