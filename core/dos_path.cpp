#include "core/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

namespace duvo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `component` but for ASCII case; of
// several, the first in byte order, so the choice does not depend on the
// order the file system lists them in.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view component) {
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (EqualIgnoringAsciiCase(name, component) && (!best || name < *best)) best = std::string(name);
    }
    ::closedir(directory);
    return best;
}

}  // namespace

std::string ResolveDosPath(std::string_view dosName) {
    std::string resolved;
    if (!dosName.empty() && IsSeparator(dosName.front())) resolved = "/";

    std::size_t start = 0;
    while (start < dosName.size()) {
        std::size_t end = start;
        while (end < dosName.size() && !IsSeparator(dosName[end])) ++end;
        const std::string_view component = dosName.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;  // "a\\b" and a trailing "\" mean nothing more

        const std::string folder = resolved;
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        const std::string exact = resolved + std::string(component);
        if (EntryExists(exact)) {
            resolved = exact;
        } else if (auto match = FindIgnoringCase(folder, component)) {
            resolved += *match;
        } else {
            resolved = exact;
        }
    }
    return resolved;
}

}  // namespace duvo
