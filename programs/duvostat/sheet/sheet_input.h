#pragma once

// The text of a sheet being imported, read from its file or from standard
// input one block at a time. The readers look at it a byte at a time and
// keep only what they need (at most 25 rows), so the memory import takes is
// bounded by the table, not by the input: a 100 MB sheet is read no further
// than its 26th row.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace duvo::stat {

class SheetInput {
public:
    static constexpr int kEnd = -1;

    // The file `name`, or standard input for "-" or none. Throws a Failure
    // when the file cannot be opened.
    explicit SheetInput(const std::optional<std::string>& name);
    ~SheetInput();
    SheetInput(const SheetInput&) = delete;
    SheetInput& operator=(const SheetInput&) = delete;

    // "standard input" or the file's name, for messages.
    const std::string& Name() const { return name_; }

    // The byte `ahead` places on (0 for the next one, at most 7), or kEnd. A read
    // failure is thrown as a Failure.
    int Peek(std::size_t ahead = 0);
    bool AtEnd() { return Peek() == kEnd; }
    // Takes the next byte, if there is one.
    void Skip();
    // Takes the next byte if it is `c`.
    bool Take(char c);

    // Where the next byte is: its line (counted by line feeds) and its
    // column in bytes, both from 1.
    long Line() const { return line_; }
    long Column() const { return column_; }

private:
    static constexpr std::size_t kBlock_bytes = 65536;
    static constexpr std::size_t kLookahead_bytes = 8;

    void Refill(std::size_t needed_bytes);

    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::array<char, kBlock_bytes + kLookahead_bytes> buffer_{};
    std::size_t position_ = 0;
    std::size_t filled_bytes_ = 0;
    bool ended_ = false;
    long line_ = 1;
    long column_ = 1;
};

}  // namespace duvo::stat
