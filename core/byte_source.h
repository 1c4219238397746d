#pragma once

// A byte stream read the way the PC program's text files are read: a byte at
// a time through a small buffer. A read failure stops the program with the
// run-time error report; the end of the data is not an error.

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

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace duvo
