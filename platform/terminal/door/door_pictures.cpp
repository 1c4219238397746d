/*
 * Turns the terminal's attribute answers into one lasting decision about pictures. Take matches
 * whole parameters of each answer; a "<" answer counts only once an "=" answer has made Take
 * return kCtermQuery, and the state stays Asking between the two. Once decided, later answers are
 * ignored.
 */
#include "platform/terminal/door/door_pictures.h"

#include <algorithm>
#include <vector>

namespace duvo {
namespace {

// "1;2;4" as its parameters; empty ones kept, so "4" is never found in "14".
std::vector<std::string_view> Parameters(std::string_view text) {
    std::vector<std::string_view> parameters;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(';', start);
        parameters.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parameters;
        start = end + 1;
    }
}

// Compares whole fields: "1;14" does not list "4", while "1;4" does.
bool Lists(std::string_view text, std::string_view parameter) {
    const std::vector<std::string_view> parameters = Parameters(text);
    return std::find(parameters.begin(), parameters.end(), parameter) != parameters.end();
}

}  // namespace

std::string DoorPictureProbe::Take(const TerminalAnswer& answer) {
    if (decision_ != DoorPictures::Asking) return {};
    if (answer.kind == TerminalAnswer::Kind::DeviceAttributes) {
        decision_ = Lists(answer.text, "4") ? DoorPictures::Sixel : DoorPictures::Mosaic;
        return {};
    }
    if (answer.kind != TerminalAnswer::Kind::PrivateAttributes || answer.text.empty()) return {};
    const std::string_view text = std::string_view(answer.text).substr(1);
    if (answer.text.front() == '=' && !askedCterm_) {
        // The prefix is 17 characters long, so the next one must be absent or ";"; otherwise a
        // last code of 1091 would pass as 109.
        if (text.rfind("67;84;101;114;109", 0) == 0 && (text.size() == 17 || text[17] == ';')) {
            askedCterm_ = true;
            return std::string(kCtermQuery);
        }
        decision_ = DoorPictures::Mosaic;
    } else if (answer.text.front() == '<' && askedCterm_) {
        decision_ = Lists(text, "4") ? DoorPictures::CtermSixel : DoorPictures::Mosaic;
    }
    return {};
}

}  // namespace duvo
