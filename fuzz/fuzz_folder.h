#pragma once

// A fresh temporary folder for the fuzzers that go through real files,
// made once per process and removed when it ends.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_script.h"

namespace duvo::fuzz {

inline const std::filesystem::path& FuzzFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "duvo-fuzz-XXXXXX").string();
        Require(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Replaces the file's bytes; a failure here is the fuzzer's, not the program's.
inline void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Require(fd >= 0, "open the fuzzer's own file");
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write the fuzzer's own file");
    ::close(fd);
}

}  // namespace duvo::fuzz
