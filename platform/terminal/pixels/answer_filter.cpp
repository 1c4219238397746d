#include "platform/terminal/pixels/answer_filter.h"

#include <charconv>
#include <string_view>

namespace duvo {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kBell = 0x07;
// Answers are short; anything longer is not one, and is handed on.
constexpr std::size_t kMaxControlSequenceBytes = 64;
constexpr std::size_t kMaxApplicationCommandBytes = 1024;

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

std::string AnswerFilter::Query(bool askCellSize) {
    std::string query(kKittyQuery);
    if (askCellSize) query += kCellSizeQuery;
    query += kVersionQuery;
    query += kPrimaryDeviceAttributesQuery;
    return query;
}

std::string_view AnswerFilter::DeviceQuery() { return kPrimaryDeviceAttributesQuery; }

void AnswerFilter::Feed(std::uint8_t byte, std::vector<std::uint8_t>& keys) {
    switch (state_) {
        case State::Ground:
            if (byte == kEscape) {
                held_.assign(1, static_cast<char>(byte));
                state_ = State::Escape;
            } else {
                keys.push_back(byte);
            }
            return;
        case State::Escape:
            if (byte == '[' || byte == '_' || byte == 'P') {
                held_ += static_cast<char>(byte);
                state_ = byte == '[' ? State::ControlSequence : State::ApplicationCommand;
                return;
            }
            break;
        case State::ControlSequence:
            if (byte >= 0x20 && byte <= 0x7E && held_.size() < kMaxControlSequenceBytes) {
                held_ += static_cast<char>(byte);
                if (byte >= 0x40) EndControlSequence(keys);
                return;
            }
            break;
        case State::ApplicationCommand:
            if (byte == kEscape) {
                state_ = State::ApplicationCommandEscape;
            } else if (byte == kBell) {
                held_ += static_cast<char>(byte);
                EndApplicationCommand(keys);
            } else if (byte < 0x20) {
                // No answer holds a control: this is a cut-off string and
                // then a key (Enter after a half answer). The string goes on
                // closed, for the key decoder to drop as it drops strings,
                // and the key after it.
                held_ += "\x1b\\";
                HandOn(keys);
                keys.push_back(byte);
            } else if (held_.size() < kMaxApplicationCommandBytes) {
                held_ += static_cast<char>(byte);
            } else {
                HandOn(keys);
                keys.push_back(byte);
            }
            return;
        case State::ApplicationCommandEscape:
            if (byte == '\\') {
                held_ += "\x1b\\";
                EndApplicationCommand(keys);
                return;
            }
            // An Esc that is not ST cuts the string short; it starts
            // something new.
            HandOn(keys);
            held_.assign(1, static_cast<char>(kEscape));
            state_ = State::Escape;
            Feed(byte, keys);
            return;
    }
    // Not an answer after all: what was held goes on as keys, and the byte
    // that showed it is looked at afresh.
    HandOn(keys);
    Feed(byte, keys);
}

void AnswerFilter::Finish(std::vector<std::uint8_t>& keys) {
    if (state_ == State::ApplicationCommandEscape) held_ += static_cast<char>(kEscape);
    HandOn(keys);
}

GraphicsMethod AnswerFilter::Method() const {
    if (kittyOk_) return GraphicsMethod::Kitty;
    if (sixel_) return GraphicsMethod::Sixel;
    return GraphicsMethod::Mosaic;
}

void AnswerFilter::HandOn(std::vector<std::uint8_t>& keys) {
    keys.insert(keys.end(), held_.begin(), held_.end());
    held_.clear();
    state_ = State::Ground;
}

void AnswerFilter::EndControlSequence(std::vector<std::uint8_t>& keys) {
    // held_ is ESC [ parameters final.
    const std::string_view sequence(held_);
    const char final = sequence.back();
    std::string_view body = sequence.substr(2, sequence.size() - 3);
    if (final == 'c' && body.starts_with('?')) {
        if (const auto attributes = Parameters(body.substr(1))) {
            // Only the probe's own answer, the first, says what the terminal
            // can show.
            if (answers_++ == 0)
                for (int attribute : *attributes) sixel_ = sixel_ || attribute == kSixelAttribute;
            held_.clear();
            state_ = State::Ground;
            return;
        }
    }
    if (final == 't') {
        if (const auto numbers = Parameters(body); numbers && numbers->size() == 3 && (*numbers)[0] == 6) {
            if ((*numbers)[1] > 0 && (*numbers)[2] > 0) cellSize_ = CellSize{(*numbers)[2], (*numbers)[1]};
            held_.clear();
            state_ = State::Ground;
            return;
        }
    }
    HandOn(keys);
}

void AnswerFilter::EndApplicationCommand(std::vector<std::uint8_t>& keys) {
    // held_ is ESC _ or ESC P, the string and its terminator (BEL or ESC \).
    const std::size_t terminatorLength = held_.back() == kBell ? 1 : 2;
    const std::string_view text = std::string_view(held_).substr(2, held_.size() - 2 - terminatorLength);
    if (held_[1] == 'P') {
        if (!text.starts_with(kVersionAnswerStart)) {
            HandOn(keys);
            return;
        }
        // Kept as printable ASCII only: it is compared, never shown.
        version_.clear();
        for (const char c : text.substr(kVersionAnswerStart.size()))
            if (c >= 0x20 && c < 0x7F) version_ += c;
        held_.clear();
        state_ = State::Ground;
        return;
    }
    if (!text.starts_with('G')) {
        HandOn(keys);  // not an answer; the key decoder drops such strings
        return;
    }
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
    held_.clear();
    state_ = State::Ground;
}

}  // namespace duvo
