#include "platform/headless/headless_file_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/host/file_replacement.h"
#include "platform/host/png_writer.h"
#include "platform/host/snapshot.h"

namespace duvo {
namespace {

// Empty on success, else why not. Frames are replaced whole, so a frame
// left from an earlier run (or a symlink planted in the folder) is never
// written through.
std::string WriteRows(const std::filesystem::path& file, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + '\n';
    const FileWriteResult written = WriteFileWhole(file.string(), text, ExistingFile::Replace);
    return FileWriteProblem(written);
}

}  // namespace

std::string OutputFolderProblem(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return "'" + folder.string() + "' is not a folder" + (error ? ": " + error.message() : "");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot write into '" + folder.string() + "': " + std::strerror(errno);
    return {};
}

std::string FrameStem(int number) {
    std::array<char, 16> stem{};
    std::snprintf(stem.data(), stem.size(), "%03d", number);
    return stem.data();
}

HeadlessFileFrontEnd::HeadlessFileFrontEnd(std::filesystem::path outputFolder, int inputFd)
    : outputFolder_(std::move(outputFolder)), inputFd_(inputFd) {}

void HeadlessFileFrontEnd::Present(const PcDisplay& display) {
    const std::filesystem::path stem = outputFolder_ / FrameStem(++framesPresented_);
    if (display.mode == DisplayMode::Graphics) {
        std::filesystem::path file = stem;
        file += ".png";
        std::string failure;
        if (!WriteFramePng(file, display, failure)) ReportWriteFailure(file, failure);
        return;
    }
    std::filesystem::path textFile = stem;
    textFile += ".txt";
    if (const std::string failure = WriteRows(textFile, TextRows(display)); !failure.empty()) {
        ReportWriteFailure(textFile, failure);
    }
    std::filesystem::path attributeFile = stem;
    attributeFile += ".attr";
    if (const std::string failure = WriteRows(attributeFile, AttributeRows(display)); !failure.empty()) {
        ReportWriteFailure(attributeFile, failure);
    }
}

KeyEvent HeadlessFileFrontEnd::NextKey() {
    while (keys_.empty()) {
        if (inputEnded_) return KeyEvent::EndOfInput();
        ReadMoreInput();
    }
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

void HeadlessFileFrontEnd::ReadMoreInput() {
    std::vector<KeyEvent> decoded;
    // Half a sequence waits only as long as a terminal would for its rest.
    if (decoder_.Pending()) {
        pollfd input{inputFd_, POLLIN, 0};
        if (::poll(&input, 1, KeyDecoder::kEscapeTimeout_ms) == 0) {
            decoder_.Timeout(decoded);
            keys_.insert(keys_.end(), decoded.begin(), decoded.end());
            return;
        }
    }
    std::array<std::uint8_t, 256> bytes{};
    const ssize_t count = ::read(inputFd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) return;
    if (count <= 0) {
        // The end of the input (or a read that cannot go on) ends the keys;
        // an Esc still waiting for company is a key of its own.
        decoder_.Timeout(decoded);
        inputEnded_ = true;
    } else {
        for (ssize_t i = 0; i < count; ++i) decoder_.Feed(bytes[static_cast<std::size_t>(i)], decoded);
    }
    keys_.insert(keys_.end(), decoded.begin(), decoded.end());
}

void HeadlessFileFrontEnd::ReportWriteFailure(const std::filesystem::path& file, const std::string& reason) {
    std::fprintf(stderr, "duvoread-headless: cannot write %s: %s\n", file.c_str(), reason.c_str());
    writeFailed_ = true;
}

}  // namespace duvo
