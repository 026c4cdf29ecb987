#pragma once

#include <cstddef>
#include <string>

// The character rules the file-name functions share on every system: separators, blanks,
// letters, trimming. Internal to the library.
namespace pathtext {

#if defined(_WIN32)
constexpr bool kSlashSeparates = false;
#else
constexpr bool kSlashSeparates = true;
#endif

inline bool isSeparator(char c) {
    return c == '\\' || (kSlashSeparates && c == '/');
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

} // namespace pathtext
