#pragma once

// A front end for scripted runs of the whole program: keys come from a file
// descriptor (standard input), and every presented display is written to a
// folder as the next numbered frame, so a test can replay a session and look
// at each picture the user would have seen.
//
// Frames are numbered from 001 in the order presented; none is skipped, even
// when it repeats the one before (the console presents before every
// blocking read, so the count tells how many waits there were):
//   NNN.png   a graphics frame: 640x200, indexed, the 16 PC colours in order
//   NNN.txt   a text frame: 25 rows of UTF-8, each ending in "\n"
//   NNN.attr  its attributes: 25 rows of 80 two-digit hexadecimal values
// Each frame file is replaced whole (platform/host/file_replacement.h): a file or
// a symlink of that name already in the folder is replaced, never written
// through.
//
// Input bytes are decoded as a stream (a line feed is Enter). At the end of
// the input a pending Esc is delivered, then EndOfInput, which the console
// treats as Ctrl-Break.

#include <deque>
#include <filesystem>
#include <string>

#include "platform/front_end.h"
#include "platform/host/key_decoder.h"

namespace duvo {

// Why frames cannot be written into `folder`, or empty if they can.
std::string OutputFolderProblem(const std::filesystem::path& folder);

// The file name of frame `number` without its extension: 1 -> "001".
std::string FrameStem(int number);

class HeadlessFileFrontEnd : public FrontEnd {
public:
    HeadlessFileFrontEnd(std::filesystem::path outputFolder, int inputFd);

    void Present(const PcDisplay& display) override;
    KeyEvent NextKey() override;

    // True once a frame could not be written; the reason went to stderr.
    bool WriteFailed() const { return writeFailed_; }

private:
    void ReadMoreInput();
    void ReportWriteFailure(const std::filesystem::path& file, const std::string& reason);

    std::filesystem::path outputFolder_;
    int inputFd_;
    KeyDecoder decoder_{KeyDecoder::Mode::Stream};
    std::deque<KeyEvent> keys_;
    bool inputEnded_ = false;
    int framesPresented_ = 0;
    bool writeFailed_ = false;
};

}  // namespace duvo
