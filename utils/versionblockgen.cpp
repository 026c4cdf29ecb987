// Build-time tool: writes a C++ source that holds a version block, in the binary layout of a
// Windows version resource (VS_VERSIONINFO), as a byte array in the ELF section ".zrt_version".
//
// Usage: zrt-versionblock-gen <values file> <output .cpp>
// The values file is UTF-8, one "name=value" per line:
//   file_version=1.1.6.55       fixed part: file version
//   product_version=1.1.6.55    fixed part: product version
//   language=0419               translation: language identifier (hex)
//   codepage=04E3               translation: code page (hex)
//   string=Key=Value            one string of the string table, in order (Value may be empty)

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t FixedSignature = 0xFEEF04BD;
constexpr std::uint32_t FixedStrucVersion = 0x00010000;
constexpr std::uint32_t FileFlagsMask = 0x3F;
constexpr std::uint32_t VosWindows32 = 0x00000004;
constexpr std::uint32_t VftApp = 0x00000001;

bool fail(const std::string& message) {
    std::cerr << "zrt-versionblock-gen: " << message << '\n';
    return false;
}

bool utf8ToUtf16(const std::string& in, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto lead = static_cast<unsigned char>(in[i]);
        const int extra = lead < 0x80         ? 0
                          : (lead >> 5) == 6  ? 1
                          : (lead >> 4) == 14 ? 2
                          : (lead >> 3) == 30 ? 3
                                              : -1;
        if (extra < 0 || in.size() - i <= static_cast<std::size_t>(extra))
            return false;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return true;
}

bool parseVersion(const std::string& text, std::uint32_t& ms, std::uint32_t& ls) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 0xFFFF ||
        b > 0xFFFF || c > 0xFFFF || d > 0xFFFF)
        return false;
    ms = (a << 16) | b;
    ls = (c << 16) | d;
    return true;
}

void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putText(Bytes& out, const std::u16string& text) {
    for (char16_t c : text)
        put16(out, c);
    put16(out, 0);
}

void pad(Bytes& out) {
    while (out.size() % 4)
        out.push_back(0);
}

// One node: header, key, value and children, each part starting on a 4-byte boundary. The
// node's length counts everything but the padding after its last part. Offsets are relative
// to the node, which itself always starts on a 4-byte boundary of the block.
Bytes node(const std::u16string& key, std::uint16_t valueLength, bool text, const Bytes& value,
           const std::vector<Bytes>& children) {
    Bytes out;
    put16(out, 0); // length, patched below
    put16(out, valueLength);
    put16(out, text ? 1 : 0);
    putText(out, key);
    if (!value.empty()) {
        pad(out);
        out.insert(out.end(), value.begin(), value.end());
    }
    for (const Bytes& child : children) {
        pad(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    out[0] = static_cast<std::uint8_t>(out.size() & 0xFF);
    out[1] = static_cast<std::uint8_t>(out.size() >> 8);
    return out;
}

struct Values {
    std::uint32_t fileMs = 0, fileLs = 0, productMs = 0, productLs = 0;
    unsigned language = 0, codePage = 0;
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

bool readValues(const std::string& path, Values& values) {
    std::ifstream in(path);
    if (!in)
        return fail("cannot read " + path);
    std::string line;
    bool haveFile = false, haveProduct = false, haveLanguage = false, haveCodePage = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("line without '=': " + line);
        const std::string name = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (name == "file_version") {
            haveFile = parseVersion(value, values.fileMs, values.fileLs);
            if (!haveFile)
                return fail("bad file_version " + value);
        } else if (name == "product_version") {
            haveProduct = parseVersion(value, values.productMs, values.productLs);
            if (!haveProduct)
                return fail("bad product_version " + value);
        } else if (name == "language" || name == "codepage") {
            unsigned number = 0;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%x%c", &number, &tail) != 1 || number > 0xFFFF)
                return fail("bad " + name + " " + value);
            (name == "language" ? values.language : values.codePage) = number;
            (name == "language" ? haveLanguage : haveCodePage) = true;
        } else if (name == "string") {
            const std::size_t keyEnd = value.find('=');
            std::u16string key, text;
            if (keyEnd == std::string::npos || keyEnd == 0 ||
                !utf8ToUtf16(value.substr(0, keyEnd), key) ||
                !utf8ToUtf16(value.substr(keyEnd + 1), text))
                return fail("bad string line: " + line);
            values.strings.emplace_back(key, text);
        } else {
            return fail("unknown name " + name);
        }
    }
    if (!haveFile || !haveProduct || !haveLanguage || !haveCodePage)
        return fail("file_version, product_version, language and codepage are required");
    return true;
}

bool build(const Values& v, Bytes& block) {
    Bytes fixed;
    for (std::uint32_t field : {FixedSignature, FixedStrucVersion, v.fileMs, v.fileLs, v.productMs,
                                v.productLs, FileFlagsMask, 0u, VosWindows32, VftApp, 0u, 0u, 0u})
        put32(fixed, field);

    std::vector<Bytes> strings;
    for (const auto& [key, text] : v.strings) {
        Bytes value;
        putText(value, text);
        strings.push_back(node(key, static_cast<std::uint16_t>(text.size() + 1), true, value, {}));
    }
    char tableName[16];
    std::snprintf(tableName, sizeof(tableName), "%04X%04X", v.language, v.codePage);
    std::u16string tableKey;
    utf8ToUtf16(tableName, tableKey);
    const Bytes table = node(tableKey, 0, true, {}, strings);
    const Bytes stringFileInfo = node(u"StringFileInfo", 0, true, {}, {table});

    Bytes translation;
    put16(translation, v.language);
    put16(translation, v.codePage);
    const Bytes var = node(u"Translation", 4, false, translation, {});
    const Bytes varFileInfo = node(u"VarFileInfo", 0, true, {}, {var});

    block = node(u"VS_VERSION_INFO", static_cast<std::uint16_t>(fixed.size()), false, fixed,
                 {stringFileInfo, varFileInfo});
    if (block.size() > 0xFFFF)
        return fail("the version block exceeds 64 KiB");
    return true;
}

bool writeSource(const std::string& path, const Bytes& block) {
    std::ostringstream out;
    out << "// Generated by zrt-versionblock-gen; do not edit.\n"
           "// The program's version block, read back by GetVersionStr and GetVersionInfo.\n"
           "#if defined(__has_attribute)\n"
           "#if __has_attribute(retain)\n"
           "#define ZRT_VERSION_RETAIN __attribute__((retain))\n"
           "#endif\n"
           "#endif\n"
           "#ifndef ZRT_VERSION_RETAIN\n"
           "#define ZRT_VERSION_RETAIN\n"
           "#endif\n"
           "extern \"C\" __attribute__((used, section(\".zrt_version\"), aligned(4))) "
           "ZRT_VERSION_RETAIN\nconst unsigned char zrt_version_block["
        << block.size() << "] = {";
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i % 16 == 0)
            out << "\n   ";
        char hex[8];
        std::snprintf(hex, sizeof(hex), " 0x%02X,", block[i]);
        out << hex;
    }
    out << "\n};\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    return file.good() || fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zrt-versionblock-gen <values file> <output .cpp>\n";
        return 2;
    }
    Values values;
    Bytes block;
    if (!readValues(argv[1], values) || !build(values, block) || !writeSource(argv[2], block))
        return 1;
    return 0;
}
