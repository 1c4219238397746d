#pragma once

// Length-prefixed text with a fixed capacity, as the PC program stores its
// strings: storing a longer text keeps its first characters up to the
// capacity. Characters are 8-bit PC text (code page 437), not UTF-8.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace duvo {

template <std::size_t Capacity>
class BoundedText {
public:
    static constexpr std::size_t kCapacity = Capacity;

    BoundedText() = default;
    explicit BoundedText(std::string_view text) { Assign(text); }

    void Assign(std::string_view text) {
        length_ = 0;
        Append(text);
    }
    void Append(std::string_view text) {
        const std::size_t count = std::min(text.size(), Capacity - length_);
        std::copy_n(text.begin(), count, characters_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += count;
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }

    std::string_view View() const { return {characters_.data(), length_}; }
    std::size_t Length() const { return length_; }
    bool Full() const { return length_ == Capacity; }

    friend bool operator==(const BoundedText& a, const BoundedText& b) { return a.View() == b.View(); }

private:
    std::array<char, Capacity> characters_{};
    std::size_t length_ = 0;
};

// Every text the configuration holds or the program builds.
using Text255 = BoundedText<255>;

}  // namespace duvo
