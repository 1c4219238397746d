#pragma once

// A pseudo-terminal for front-end tests: the front end gets the terminal
// side, the test plays the user and the screen on the other.

#include <string>
#include <string_view>

namespace duvo::test {

class Pty {
public:
    explicit Pty(int columns = 80, int rows = 25);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool Ok() const { return master_ >= 0 && terminal_ >= 0; }
    int Terminal() const { return terminal_; }
    // The screen's side, for a test that plays the terminal on a thread.
    int Master() const { return master_; }

    // The size in cells and, if not zero, in pixels.
    void Resize(int columns, int rows, int width_px = 0, int height_px = 0);
    // Bytes that arrive as typed (or as the terminal's answers).
    void Type(std::string_view keys);
    // Everything the front end wrote so far.
    std::string Output();
    void CloseMaster();

private:
    int master_ = -1;
    int terminal_ = -1;
};

// Everything left to read from `fd` up to its end (a pipe whose writing end
// is closed).
std::string ReadToEnd(int fd);

}  // namespace duvo::test
