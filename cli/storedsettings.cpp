#include "cli/storedsettings.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "cli/storedvalues.h"
#include "link/modbussession.h"
#include "link/portmap.h"

// The window keeps its settings through Qt's settings store (QSettings, INI format) and zrt1ctl
// stays free of Qt, so this reader follows the store's rules for everything that decides what
// the three values read as: how lines, comments, quotes and escapes are read, which section a
// key lies in, and which stored values count as text. zrt1ctl then starts from exactly what the
// window would start from, whatever an editor or another program left in the file.
namespace zcli {
namespace {

// Text as the store holds it: UTF-16 code units.
using Text = std::u16string;

const Text ConnectionSection = u"Connection/";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// What the store skips at the start of a line.
bool isLineSpace(char c) {
    return isBlank(c) || c == '\n' || c == '\r';
}
// What the store trims from section and key names.
bool isWhite(char c) {
    return isLineSpace(c) || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view s, std::string_view lower) {
    return std::equal(s.begin(), s.end(), lower.begin(), lower.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

int hexDigit(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

int octDigit(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The store reads the file's bytes as UTF-8. One sequence at `at`: its length in bytes, or
// Error (U+FFFD stands for its first byte), or Unfinished (the bytes end inside a sequence that
// is valid so far).
constexpr int Error = -1;
constexpr int Unfinished = -2;

int decodeOne(std::string_view s, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead <= 0xC1 || lead >= 0xF5)
        return Error;
    if (lead < 0xE0) {
        length = 2;
        lowest = 0x80;
        code = lead & 0x1Fu;
    } else if (lead < 0xF0) {
        length = 3;
        lowest = 0x800;
        code = lead & 0x0Fu;
    } else {
        length = 4;
        lowest = 0x10000;
        code = lead & 0x07u;
    }
    const auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    const std::size_t available = s.size() - at - 1;
    if (available < length - 1) {
        for (std::size_t k = 1; k <= available; ++k)
            if (!continuation(k))
                return Error;
        return Unfinished;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!continuation(k))
            return Error;
        code = (code << 6) | (byte(k) & 0x3Fu);
    }
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return Error;
    return static_cast<int>(length);
}

void append(Text& out, char32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// A name's bytes as text, all at once: a byte order mark at the start is dropped, and every
// byte that does not decode reads as U+FFFD.
Text decodedName(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    Text out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t code = 0;
        const int r = decodeOne(bytes, at, code);
        if (r < 0) {
            out += u'\xFFFD';
            ++at;
        } else {
            append(out, code);
            at += static_cast<std::size_t>(r);
        }
    }
    return out;
}

// A value's bytes as text, fed in pieces between its escapes, the way the store decodes them:
// a sequence cut by an escape is finished by the next piece (or dropped when none follows), a
// byte order mark that the first piece starts with is dropped, and where a carried-over
// sequence turns out broken, U+FFFD stands for it and the next piece's first byte is passed
// over.
class ValueDecoder {
  public:
    void feed(std::string_view bytes, Text& out) {
        std::size_t at = 0;
        if (!bytes.empty() && (!m_pending.empty() || !m_started)) {
            const std::size_t carried = m_pending.size();
            const std::string first = m_pending + std::string(bytes.substr(0, 4 - carried));
            char32_t code = 0;
            const int r = decodeOne(first, 0, code);
            if (r == Unfinished) {
                m_pending = first;
                return;
            }
            if (r == Error) {
                out += u'\xFFFD';
                ++at;
            } else {
                if (m_started || code != 0xFEFF)
                    append(out, code);
                at += static_cast<std::size_t>(r) - carried;
            }
            m_started = true;
            m_pending.clear();
        }
        while (at < bytes.size()) {
            char32_t code = 0;
            const int r = decodeOne(bytes, at, code);
            if (r == Unfinished) {
                m_pending = bytes.substr(at);
                return;
            }
            if (r == Error) {
                out += u'\xFFFD';
                ++at;
            } else {
                append(out, code);
                at += static_cast<std::size_t>(r);
            }
        }
    }

  private:
    std::string m_pending; // the start of a sequence the last piece ended in
    bool m_started = false;
};

// One line of the file as the store cuts it. A line ends at a line break or at a ';' (the rest
// is a comment), unless either stands within double quotes: a quoted value may run over several
// lines. A backslash takes the next character (a line break too) into the line. Lines that
// start with ';' are comments and are skipped.
struct Line {
    std::string_view text;
    std::size_t equals = std::string_view::npos; // the first '=' outside quotes
};

bool nextLine(std::string_view data, std::size_t& pos, Line& line) {
    std::size_t start = pos;
    while (start < data.size() && isLineSpace(data[start]))
        ++start;
    std::size_t i = start;
    std::size_t equals = std::string_view::npos;
    bool inQuotes = false;
    while (i < data.size()) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && equals == std::string_view::npos)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1)
                ++start;
            else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < data.size()) {
                const char next = data[i++];
                if (i < data.size() &&
                    ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < data.size() && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < data.size() && isLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.text = data.substr(start, i - start);
    line.equals = equals == std::string_view::npos ? equals : equals - start;
    return !line.text.empty();
}

// A section or key name: "%XX" and "%UXXXX" stand for the character of that code, and a
// backslash for '/', which separates the levels of a name.
Text unescapedName(std::string_view bytes) {
    const Text in = decodedName(bytes);
    Text out;
    std::size_t i = 0;
    while (i < in.size()) {
        const char16_t c = in[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 == in.size()) {
            out += c;
            ++i;
            continue;
        }
        const std::size_t digits = in[i + 1] == u'U' ? 4 : 2;
        const std::size_t first = i + 1 + (digits == 4 ? 1 : 0);
        bool ok = first + digits <= in.size();
        unsigned code = 0;
        for (std::size_t k = first; ok && k < first + digits; ++k) {
            const int d = hexDigit(in[k]);
            ok = d >= 0;
            code = code * 16 + static_cast<unsigned>(d);
        }
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += static_cast<char16_t>(code);
        i = first + digits;
    }
    return out;
}

// A value as the store reads it: blanks around it dropped; double quotes keep blanks, ';' and
// ','; an unquoted ',' makes the value a list; backslash escapes as in C, "\x" followed by any
// number of hexadecimal digits and '\' followed by octal digits giving a 16-bit code, any other
// escaped character dropped.
struct Value {
    bool list = false;
    Text text;
};

Value unescapedValue(std::string_view raw) {
    Value v;
    ValueDecoder decoder;
    Text& out = v.text;
    const std::size_t n = raw.size();
    std::size_t i = 0;
    bool inQuotes = false;
    bool quoted = false;      // the current item had quotes: its blanks are its own
    std::size_t keepFrom = 0; // trailing blanks before this position are kept
    bool chopAtEnd = true;    // an escape that ends the value keeps the blanks before it
    const auto skipBlanks = [&] {
        while (i < n && isBlank(raw[i]))
            ++i;
    };
    const auto chop = [&] {
        while (out.size() > keepFrom && (out.back() == u' ' || out.back() == u'\t'))
            out.pop_back();
    };
    skipBlanks();
    while (i < n) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= n) {
                chopAtEnd = false;
                break;
            }
            const char e = raw[i++];
            static constexpr std::string_view From = "abfnrtv\"?'\\";
            static constexpr std::u16string_view To = u"\a\b\f\n\r\t\v\"?'\\";
            if (const auto k = From.find(e); k != std::string_view::npos) {
                out += To[k];
            } else if (e == 'x' || octDigit(e) >= 0) {
                const bool hex = e == 'x';
                if (hex && (i >= n || hexDigit(static_cast<unsigned char>(raw[i])) < 0)) {
                    if (i >= n) {
                        chopAtEnd = false;
                        break;
                    }
                    keepFrom = out.size(); // "\x" without digits stands for nothing
                    continue;
                }
                const auto digit = [hex](char d) {
                    return hex ? hexDigit(static_cast<unsigned char>(d)) : octDigit(d);
                };
                unsigned code = hex ? 0 : static_cast<unsigned>(octDigit(e));
                for (; i < n && digit(raw[i]) >= 0; ++i)
                    code = (code * (hex ? 16 : 8) + static_cast<unsigned>(digit(raw[i]))) & 0xFFFFu;
                out += static_cast<char16_t>(code);
                if (i >= n) {
                    chopAtEnd = false;
                    break;
                }
            } else if (e == '\n' || e == '\r') {
                // A line break carried into the line: nothing, with its pair ("\r\n", "\n\r").
                if (i < n && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e)
                    ++i;
            }
            keepFrom = out.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                keepFrom = out.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chop();
            v.list = true;
            out.clear();
            quoted = false;
            ++i;
            skipBlanks();
            keepFrom = 0;
        } else {
            std::size_t j = i + 1;
            while (j < n && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
                ++j;
            decoder.feed(raw.substr(i, j - i), out);
            i = j;
        }
    }
    if (chopAtEnd && !quoted)
        chop();
    return v;
}

// The stored value as text, or nothing when the store holds something else: a list, or what
// the shared rule (StoredText) refuses.
std::optional<Text> storedText(const Value& v) {
    if (v.list)
        return std::nullopt;
    return StoredText(v.text);
}

struct StoredFile {
    bool wellFormed = true;           // every section header closed with ']'
    std::set<Text> sections;          // every section's full name ("Connection/")
    std::map<Text, Value> connection; // the keys of [Connection], the last of a name winning
};

StoredFile readFile(std::string_view data) {
    StoredFile file;
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);
    Text section; // empty: the keys before any section and those of [General]
    std::size_t pos = 0;
    Line line;
    while (nextLine(data, pos, line)) {
        if (line.text.front() == '[') {
            std::size_t close = line.text.find(']');
            if (close == std::string_view::npos) {
                file.wellFormed = false;
                close = line.text.size();
            }
            const std::string_view name = trimmed(line.text.substr(1, close - 1));
            if (equalsIgnoringCase(name, "general")) {
                section.clear();
                continue;
            }
            // "[%General]" is a section named "General", which "[General]" cannot name.
            section = equalsIgnoringCase(name, "%general") ? Text(name.begin() + 1, name.end())
                                                           : unescapedName(name);
            section += u'/';
            file.sections.insert(section);
            continue;
        }
        if (section != ConnectionSection || line.equals == std::string_view::npos)
            continue;
        file.connection[unescapedName(trimmed(line.text.substr(0, line.equals)))] =
            unescapedValue(line.text.substr(line.equals + 1));
    }
    return file;
}

// Whether looking up `key` reaches [Connection]. The store reads a section the first time a
// key is looked up in it, and takes for that key's section the last section name that sorts
// before the key: a section under [Connection] ("[Connection\Sub]") that sorts before the key
// hides [Connection] from the lookup.
bool reachesConnection(const StoredFile& file, const Text& key) {
    const auto after = file.sections.upper_bound(ConnectionSection + key);
    return after != file.sections.begin() && *std::prev(after) == ConnectionSection;
}

} // namespace

std::string SettingsFile() {
    return zlink::SettingsFilePath();
}

StoredConnection LoadStoredConnection(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const StoredFile stored = readFile(data);

    StoredValues values = DefaultStoredValues;
    bool reached = false; // [Connection], once read, stays read
    // A section header without its ']' makes the store refuse the whole file.
    for (std::size_t k = 0; stored.wellFormed && k < values.size(); ++k) {
        reached = reached || reachesConnection(stored, Text(StoredKeys[k]));
        const auto it =
            reached ? stored.connection.find(Text(StoredKeys[k])) : stored.connection.end();
        if (it == stored.connection.end())
            continue;
        const auto text = storedText(it->second);
        if (!text)
            break; // a value of another type stops loading
        if (const auto number = StoredNumber(*text))
            values[k] = *number;
    }
    return ConnectionFrom(values);
}

} // namespace zcli
