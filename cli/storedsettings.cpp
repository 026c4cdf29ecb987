#include "cli/storedsettings.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "device/address.h"
#include "link/modbussession.h"
#include "link/portmap.h"
#include "parse/texttoint.h"

namespace zcli {
namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// One value of an INI file as the settings store writes it: plain or quoted text with
// backslash escapes. Nothing when the stored value is not text: a list (an unquoted comma) or
// a typed value ("@Variant(...)", "@ByteArray(...)"; "@@" stands for a literal "@").
std::optional<std::string> iniText(const std::string& raw) {
    std::string v = trim(raw);
    if (!v.empty() && v[0] == '@') {
        if (v.compare(0, 2, "@@") != 0)
            return std::nullopt;
        v.erase(0, 1);
    }
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            return std::nullopt;
        } else if (c == '\\' && i + 1 < v.size()) {
            const char e = v[++i];
            if (e == 'x') {
                unsigned code = 0;
                while (i + 1 < v.size() && std::isxdigit(static_cast<unsigned char>(v[i + 1]))) {
                    const char h =
                        static_cast<char>(std::tolower(static_cast<unsigned char>(v[++i])));
                    code = code * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
                }
                out += code < 128 ? static_cast<char>(code) : '?';
            } else if (e >= '0' && e <= '7') {
                unsigned code = static_cast<unsigned>(e - '0');
                while (i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7')
                    code = code * 8 + static_cast<unsigned>(v[++i] - '0');
                out += code < 128 ? static_cast<char>(code) : '?';
            } else {
                const std::string from = "abfnrtv";
                const std::string to = "\a\b\f\n\r\t\v";
                const auto k = from.find(e);
                out += k == std::string::npos ? e : to[k];
            }
        } else {
            out += c;
        }
    }
    // Only the text before a zero byte counts, as with a string value of the system store.
    return out.substr(0, out.find('\0'));
}

} // namespace

std::string SettingsFile() {
    return zlink::SettingsFilePath();
}

StoredConnection LoadStoredConnection(const std::string& file) {
    std::ifstream in(file);
    std::string section;
    std::optional<std::string> raw[3];
    const char* keys[3] = {"CommPort", "RtuAddr", "Timeout"};
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            continue;
        }
        const auto eq = t.find('=');
        if (section != "Connection" || eq == std::string::npos)
            continue;
        const std::string key = trim(t.substr(0, eq));
        for (int k = 0; k < 3; ++k)
            if (key == keys[k])
                raw[k] = t.substr(eq + 1);
    }

    std::int32_t values[3] = {0, zdevice::FirstUnitAddress, zlink::DefaultCommTimeoutMs};
    for (int k = 0; k < 3; ++k) {
        if (!raw[k])
            continue;
        const auto text = iniText(*raw[k]);
        if (!text)
            break; // a value of another type stops loading
        if (const auto number = zparse::TextToInt(*text))
            values[k] = *number;
    }

    StoredConnection out;
    if (values[0] >= 0 && values[0] < zlink::PortCount)
        out.port = "COM" + std::to_string(values[0] + 1);
    // The address spinner takes the value as a 16-bit position and keeps it within 1 to 32.
    out.address = std::clamp<int>(static_cast<std::int16_t>(values[1]), zdevice::FirstUnitAddress,
                                  zdevice::LastUnitAddress);
    out.timeout = values[2];
    return out;
}

} // namespace zcli
