#pragma once

#include <cstddef>
#include <string>

// The character rules the file-name functions share on every system: separators, blanks,
// letters, trimming. Internal to the library.
namespace pathtext {

#if defined(_WIN32)
constexpr bool SlashSeparates = false;
#else
constexpr bool SlashSeparates = true;
#endif

inline bool isSeparator(char c) {
    return c == '\\' || (SlashSeparates && c == '/');
}

inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

inline bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline std::string trim(const std::string& s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && isBlank(s[first]))
        ++first;
    while (last > first && isBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

inline std::size_t findLastSeparator(const std::string& s, std::size_t before = std::string::npos) {
    std::size_t i = before == std::string::npos ? s.size() : before;
    while (i > 0)
        if (isSeparator(s[--i]))
            return i;
    return std::string::npos;
}

// One step of creating a folder with its parents: the folder without a trailing separator and
// its parent (empty for a name without a folder part). `present` marks what counts as existing
// without a look: a root or a bare drive.
struct FolderStep {
    std::string folder;
    std::string parent;
    bool present = false;
};

inline FolderStep folderStep(const std::string& directory) {
    FolderStep step;
    step.folder = directory;
    if (!step.folder.empty() && isSeparator(step.folder.back()))
        step.folder.pop_back();
    const std::string& d = step.folder;
    if (d.empty() || (d.size() == 2 && isLetter(d[0]) && d[1] == ':')) {
        step.present = true;
        return step;
    }
    const std::size_t lastSeparator = findLastSeparator(d);
    if (lastSeparator != std::string::npos)
        step.parent = d.substr(0, lastSeparator + 1);
    step.present = step.parent == d;
    return step;
}

} // namespace pathtext
