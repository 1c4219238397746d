#include "platform/terminal/pixels/terminal_answers.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace duvo {
namespace {

// The kitty query: a one-pixel RGB image (image id 31) to be checked, not
// stored (a=q), sent directly (t=d).
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kVersionQuery = "\x1b[>0q";
constexpr std::string_view kVersionAnswerStart = ">|";
constexpr std::string_view kPrimaryDeviceAttributesQuery = "\x1b[c";
constexpr int kSixelAttribute = 4;

// The decimal numbers of a parameter string "n;n;...", or nothing if it holds
// anything else. Empty parameters count as 0.
std::optional<std::vector<int>> Parameters(std::string_view text) {
    std::vector<int> numbers;
    for (;;) {
        const std::size_t end = std::min(text.find(';'), text.size());
        int value = 0;
        const std::string_view field = text.substr(0, end);
        if (!field.empty()) {
            const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc{} || last != field.data() + field.size()) return std::nullopt;
        }
        numbers.push_back(value);
        if (end == text.size()) return numbers;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::string TerminalAnswers::Query(bool askCellSize) {
    std::string query(kKittyQuery);
    if (askCellSize) query += kCellSizeQuery;
    query += kVersionQuery;
    query += kPrimaryDeviceAttributesQuery;
    return query;
}

std::string_view TerminalAnswers::DeviceQuery() { return kPrimaryDeviceAttributesQuery; }

void TerminalAnswers::Take(const TerminalAnswer& answer) {
    switch (answer.kind) {
        case TerminalAnswer::Kind::DeviceAttributes:
            if (const auto attributes = Parameters(answer.text)) {
                // Only the probe's own answer, the first, says what the
                // terminal can show.
                if (answers_++ == 0)
                    sixel_ = std::find(attributes->begin(), attributes->end(), kSixelAttribute) != attributes->end();
            }
            return;
        case TerminalAnswer::Kind::WindowReport:
            if (const auto numbers = Parameters(answer.text); numbers && numbers->size() == 3 && (*numbers)[0] == 6) {
                if ((*numbers)[1] > 0 && (*numbers)[2] > 0) cellSize_ = CellSize{(*numbers)[2], (*numbers)[1]};
            }
            return;
        case TerminalAnswer::Kind::ApplicationCommand:
            TakeApplicationCommand(answer.text);
            return;
        case TerminalAnswer::Kind::PrivateAttributes:  // CTerm's, for the door alone
            return;
        case TerminalAnswer::Kind::DeviceControl:
            if (answer.text.starts_with(kVersionAnswerStart)) {
                // Kept as printable ASCII only: it is compared, never shown.
                version_.clear();
                for (const char c : std::string_view(answer.text).substr(kVersionAnswerStart.size()))
                    if (c >= 0x20 && c < 0x7F) version_ += c;
            }
            return;
    }
}

GraphicsMethod TerminalAnswers::Method() const {
    if (kittyOk_) return GraphicsMethod::Kitty;
    if (sixel_) return GraphicsMethod::Sixel;
    return GraphicsMethod::Mosaic;
}

void TerminalAnswers::TakeApplicationCommand(std::string_view text) {
    // Kitty's answer: G, its keys, ";" and the message.
    if (!text.starts_with('G')) return;
    const std::size_t separator = text.find(';');
    const std::string_view keysPart = text.substr(1, separator == std::string_view::npos ? text.size() : separator - 1);
    const std::string_view message = separator == std::string_view::npos ? "" : text.substr(separator + 1);
    bool ourImage = false;
    for (std::size_t start = 0; start <= keysPart.size();) {
        const std::size_t end = std::min(keysPart.find(',', start), keysPart.size());
        ourImage = ourImage || keysPart.substr(start, end - start) == "i=31";
        start = end + 1;
    }
    kittyOk_ = kittyOk_ || (ourImage && message == "OK");
}

}  // namespace duvo
