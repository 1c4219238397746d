#include "platform/terminal/pixels/kitty_graphics.h"

#include "platform/host/base64.h"

#include <algorithm>
#include <string_view>

namespace duvo {
namespace {

// Ids of our own, well away from the small numbers other programs in the
// same terminal tend to use.
constexpr std::string_view kImageId = "1146505298";
constexpr std::string_view kPlacementId = "1";
constexpr std::size_t kChunkCharacters = 4096;  // a multiple of 4: chunks end on whole base64 groups

constexpr std::string_view kBegin = "\x1b_G";
constexpr std::string_view kEnd = "\x1b\\";

}  // namespace

std::string KittyPlaceImage(std::span<const std::uint8_t> png, int columns, int rows) {
    const std::string data = Base64(png);
    std::string out;
    for (std::size_t start = 0; start == 0 || start < data.size(); start += kChunkCharacters) {
        const bool last = start + kChunkCharacters >= data.size();
        out += kBegin;
        if (start == 0) {
            out += "a=T,f=100,i=";
            out += kImageId;
            out += ",p=";
            out += kPlacementId;
            out += ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,q=2,";
        }
        out += last ? "m=0;" : "m=1;";
        out += std::string_view(data).substr(start, kChunkCharacters);
        out += kEnd;
    }
    return out;
}

std::string KittyDeleteImage() {
    std::string out(kBegin);
    out += "a=d,d=I,i=";
    out += kImageId;
    out += ",q=2";
    out += kEnd;
    return out;
}

}  // namespace duvo
