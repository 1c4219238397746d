#pragma once

// The fuzzers' bytes read as a script of calls, and the same scripts written
// for the seed corpora.
//
// A script is read front to back: each call is an operation byte followed by
// its arguments. Running out of bytes is not an error: every read then gives
// 0, and Done() tells the fuzzer to stop. Integers that stand for positions
// are coded so that a single byte reaches the values that break arithmetic
// and clipping (INT_MIN, INT_MAX, the screen's edges), while four bytes still
// reach any int:
//
//   tag % 4 == 0   one of kEdgeValues, chosen by tag / 4
//   tag % 4 == 1   two more bytes, little-endian, as -200 .. 839 (near the screen)
//   tag % 4 == 2   four more bytes, a raw little-endian int
//   tag % 4 == 3   one more byte, as -128 .. 127
//
// An invariant that fails aborts with a message, which libFuzzer reports as
// a crash and keeps the input that caused it.

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace duvo::fuzz {

inline constexpr std::array<int, 20> kEdgeValues = {
    INT_MIN, INT_MIN + 1, -65536, -32768, -1000, -8, -1, 0, 1, 2, 7, 8, 25, 80, 199, 200, 639, 640,
    INT_MAX - 1, INT_MAX,
};
inline constexpr int kNearFirst = -200;
inline constexpr int kNearCount = 1040;

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
inline void Require(bool holds, const char* what) {
    if (!holds) Fail(what);
}

class ScriptReader {
public:
    ScriptReader(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

    bool Done() const { return position_ >= bytes_.size(); }

    std::uint8_t Byte() { return Done() ? 0 : static_cast<std::uint8_t>(bytes_[position_++]); }

    int Coordinate() {
        const std::uint8_t tag = Byte();
        switch (tag % 4) {
            case 0:
                return kEdgeValues[(tag / 4) % kEdgeValues.size()];
            case 1: {
                const int low = Byte();
                return kNearFirst + (low | Byte() << 8) % kNearCount;
            }
            case 2: {
                std::uint32_t value = 0;
                for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{Byte()} << shift;
                return static_cast<int>(value);
            }
            default:
                return static_cast<int>(Byte()) - 128;
        }
    }

    // A length byte, then up to that many bytes.
    std::string_view Text() {
        const std::size_t wanted = Byte();
        const std::string_view text = bytes_.substr(position_, std::min(wanted, bytes_.size() - position_));
        position_ += text.size();
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// Writes scripts that ScriptReader reads back as written.
class ScriptWriter {
public:
    ScriptWriter& Byte(std::uint8_t value) {
        bytes_ += static_cast<char>(value);
        return *this;
    }

    ScriptWriter& Coordinate(int value) {
        for (std::size_t i = 0; i < kEdgeValues.size(); ++i)
            if (kEdgeValues[i] == value) return Byte(static_cast<std::uint8_t>(i * 4));
        if (value >= kNearFirst && value < kNearFirst + kNearCount) {
            const auto offset = static_cast<unsigned>(value - kNearFirst);
            return Byte(1).Byte(static_cast<std::uint8_t>(offset)).Byte(static_cast<std::uint8_t>(offset >> 8));
        }
        Byte(2);
        const auto raw = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(raw >> shift));
        return *this;
    }

    // Texts longer than 255 bytes are cut, as a length byte holds no more.
    ScriptWriter& Text(std::string_view text) {
        const std::string_view kept = text.substr(0, 255);
        Byte(static_cast<std::uint8_t>(kept.size()));
        bytes_.append(kept);
        return *this;
    }

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace duvo::fuzz
