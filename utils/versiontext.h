#pragma once

#include <string>

#include "utils/cp1251.h"
#include "utils/extfileutils.h"

// What our programs print for --version, in the GNU layout: the program's name and version on
// the first line, then the copyright line and the maker's web address. All three come from the
// program's own version block, as in the window's About box, so every program and the box
// report one version. The block's texts are code page 1251; the console gets UTF-8. Not part of
// the installed library: each program compiles it in.
namespace zutils {

inline std::string Utf8FromCp1251(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char32_t u = Cp1251ToUnicode(c);
        if (u == 0 && c != 0) // the code page's one unused byte
            continue;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Three lines, each ending in a line feed.
inline std::string VersionText(const std::string& program) {
    auto value = [](const char* key) { return Utf8FromCp1251(GetVersionStr("", key, "")); };
    return program + " " + value("FileVersion") + "\n" + value("LegalCopyright") + "\n" +
           value("Comments") + "\n";
}

} // namespace zutils
