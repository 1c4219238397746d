#pragma once

// A byte stream read the way the PC program's text files are read: a byte at
// a time through a small buffer. A read failure stops the program with the
// run-time error report; the end of the data is not an error.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace duvo {

class ByteSource {
public:
    static constexpr int kEnd = -1;

    virtual ~ByteSource() = default;
    // The next byte without taking it, or kEnd.
    virtual int Peek() = 0;
    // Takes the byte that Peek showed.
    virtual void Skip() = 0;

    // The bytes already at hand from the one Peek showed on, read by no
    // further call: at least that byte, unless the data has ended. A long
    // run of bytes that the reader only skips or copies is taken through
    // this a buffer at a time, not a byte at a time. A source that keeps no
    // buffer of its own gives the one byte.
    virtual std::string_view AtHand() {
        const int next = Peek();
        if (next == kEnd) return {};
        peeked_ = static_cast<char>(next);
        return {&peeked_, 1};
    }
    // Takes `count` bytes of those AtHand gave.
    virtual void Take(std::size_t count) {
        for (; count > 0; --count) Skip();
    }

private:
    char peeked_ = 0;
};

// A source over bytes in memory, for tests and tools.
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    int Peek() override {
        return position_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[position_]) : kEnd;
    }
    void Skip() override {
        if (position_ < bytes_.size()) ++position_;
    }
    std::string_view AtHand() override { return std::string_view(bytes_).substr(position_); }
    void Take(std::size_t count) override { position_ += std::min(count, bytes_.size() - position_); }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace duvo
