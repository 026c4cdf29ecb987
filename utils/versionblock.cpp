#include "utils/versionblock.h"

#include "utils/cp1251.h"
#include "utils/elfsection.h"
#include "utils/filereader.h"
#include "utils/peresource.h"

#include <cstring>
#include <string_view>

namespace versionblock {
namespace {

// A version block is at most 64 KiB: its root length is a 16-bit field.
constexpr std::size_t MaxBlock = 0xFFFF;
constexpr std::size_t Header = 6;

std::size_t align4(std::size_t offset) {
    return (offset + 3) & ~std::size_t(3);
}

struct Node {
    std::size_t begin = 0;
    std::size_t end = 0; // begin + wLength
    std::u16string key;
    std::size_t valueBegin = 0;
    std::size_t valueBytes = 0; // clamped to the node
    bool text = false;
    std::size_t childrenBegin = 0;
};

class Block {
  public:
    Block(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(m_data[at] | (m_data[at + 1] << 8));
    }

    // Parses the node at `at`, which must lie inside [at, limit).
    bool parse(std::size_t at, std::size_t limit, Node& node) const {
        if (limit > m_size || at > limit || limit - at < Header)
            return false;
        const std::size_t length = u16(at);
        if (length < Header || length > limit - at)
            return false;
        node.begin = at;
        node.end = at + length;
        const std::uint16_t valueLength = u16(at + 2);
        node.text = u16(at + 4) == 1;
        node.key.clear();
        std::size_t p = at + Header;
        for (;; p += 2) {
            if (node.end - p < 2)
                return false; // key without its terminating zero
            const char16_t c = u16(p);
            if (c == 0)
                break;
            node.key += c;
        }
        node.valueBegin = std::min(align4(p + 2), node.end);
        const std::size_t room = node.end - node.valueBegin;
        const std::size_t wanted = node.text ? std::size_t(valueLength) * 2 : valueLength;
        node.valueBytes = std::min(wanted, room);
        node.childrenBegin =
            node.valueBytes ? align4(node.valueBegin + node.valueBytes) : node.valueBegin;
        return true;
    }

    bool child(const Node& parent, const std::u16string& key, Node& found) const {
        std::size_t at = parent.childrenBegin;
        while (at < parent.end && parent.end - at >= Header) {
            if (!parse(at, parent.end, found))
                return false;
            if (equalNoCase(found.key, key))
                return true;
            at = align4(found.end);
        }
        return false;
    }

    // Walks a query path of keys separated by runs of backslashes, from the root node.
    bool query(std::string_view path, Node& node) const {
        if (!root(node))
            return false;
        std::size_t i = 0;
        while (i < path.size()) {
            while (i < path.size() && path[i] == '\\')
                ++i;
            const std::size_t start = i;
            while (i < path.size() && path[i] != '\\')
                ++i;
            if (i == start)
                break;
            const Node parent = node;
            if (!child(parent, toUtf16(path.substr(start, i - start)), node))
                return false;
        }
        return true;
    }

    const std::uint8_t* at(std::size_t offset) const { return m_data + offset; }

  private:
    bool root(Node& node) const {
        static const std::u16string RootKey = u"VS_VERSION_INFO";
        return parse(0, m_size, node) && node.key == RootKey;
    }

    static char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 0x20 : c; }

    static bool equalNoCase(const std::u16string& a, const std::u16string& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (asciiUpper(a[i]) != asciiUpper(b[i]))
                return false;
        return true;
    }

    static std::u16string toUtf16(std::string_view text) {
        std::u16string result;
        for (char c : text)
            result += static_cast<char16_t>(Cp1251ToUnicode(c));
        return result;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
};

// UTF-16LE value up to its first zero character, in Windows-1251.
std::string toCp1251(const std::uint8_t* p, std::size_t bytes) {
    std::string result;
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes) {
            const char16_t low = static_cast<char16_t>(p[i + 2] | (p[i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF)
                i += 2; // one character outside the code page
        }
        result += Cp1251FromUnicode(c);
    }
    return result;
}

std::string hex4(unsigned value) {
    static const char Digits[] = "0123456789abcdef";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        s[static_cast<std::size_t>(i)] = Digits[value & 0xF];
    return s;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadFromFile(const std::string& nativePath) {
    const FileReader file(nativePath);
    if (!file.IsOpen())
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> data = ReadElfSection(file, ElfSection, MaxBlock);
    if (!data)
        data = ReadPeVersionResource(file, MaxBlock);
    if (!data || data->size() < Header)
        return std::nullopt;
    // The block is as long as its root says; a section or resource cut shorter is broken.
    const std::size_t length = static_cast<std::size_t>((*data)[0] | ((*data)[1] << 8));
    if (length < Header || length > data->size())
        return std::nullopt;
    data->resize(length);
    return data;
}

std::optional<std::string> FindString(const std::uint8_t* data, std::size_t size,
                                      const std::string& key) {
    const Block block(data, size);
    Node translation;
    if (!block.query("\\\\VarFileInfo\\\\Translation", translation) || translation.valueBytes < 4)
        return std::nullopt;
    for (std::size_t i = 0; i + 4 <= translation.valueBytes; i += 4) {
        const std::size_t entry = translation.valueBegin + i;
        const unsigned language = block.u16(entry);
        const unsigned codePage = block.u16(entry + 2);
        Node value;
        if (!block.query("\\\\StringFileInfo\\\\" + hex4(language) + hex4(codePage) + "\\\\" + key,
                         value))
            continue;
        std::string text = toCp1251(block.at(value.valueBegin), value.valueBytes);
        if (!text.empty())
            return text;
    }
    return std::nullopt;
}

bool FindFixedInfo(const std::uint8_t* data, std::size_t size, VS_FIXEDFILEINFO& info) {
    const Block block(data, size);
    Node root;
    if (!block.query("\\", root) || root.valueBytes == 0)
        return false;
    std::memcpy(&info, block.at(root.valueBegin), std::min(sizeof(info), root.valueBytes));
    return true;
}

} // namespace versionblock
