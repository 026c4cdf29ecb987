#include "utils/elfsection.h"

#include <cstring>

namespace {

constexpr std::uint32_t ShtNobits = 8;
constexpr std::uint16_t ShnXindex = 0xFFFF;

// Bounds on the work a file can ask for. The section header table is read in one piece of at
// most 4 MiB (65536 headers of 64 bytes; programs have a few dozen); a larger table is not
// read at all. Of the section-name table only the first 1 MiB is read: a name that starts
// beyond it is taken as not ours (section names are few and short; no linker puts one there).
constexpr std::uint64_t MaxTableBytes = 4u << 20;
constexpr std::uint64_t MaxNamesInMemory = 1u << 20;

// Integer fields in the file's own byte order.
std::uint64_t field(const unsigned char* bytes, std::size_t width, bool bigEndian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = bigEndian ? (width - 1 - i) * 8 : i * 8;
        value |= std::uint64_t(bytes[i]) << shift;
    }
    return value;
}

struct Section {
    std::uint64_t name = 0;
    std::uint64_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t link = 0;
};

// The fields of one section header; `at` holds at least the header's minimal size.
Section decode(const unsigned char* at, bool is64, bool bigEndian) {
    const std::size_t word = is64 ? 8 : 4;
    Section s;
    s.name = field(at, 4, bigEndian);
    s.type = field(at + 4, 4, bigEndian);
    s.offset = field(at + (is64 ? 0x18 : 0x10), word, bigEndian);
    s.size = field(at + (is64 ? 0x20 : 0x14), word, bigEndian);
    s.link = field(at + (is64 ? 0x28 : 0x18), 4, bigEndian);
    return s;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadElfSection(const FileReader& file, const char* name,
                                                        std::size_t maxBytes) {
    unsigned char header[64];
    if (!file.Read(0, header, 16) || std::memcmp(header,
                                                 "\x7F"
                                                 "ELF",
                                                 4) != 0)
        return std::nullopt;
    const bool is64 = header[4] == 2;
    const bool bigEndian = header[5] == 2;
    if ((header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2))
        return std::nullopt;
    const std::size_t headerSize = is64 ? 64 : 52;
    if (!file.Read(0, header, headerSize))
        return std::nullopt;

    // The file header's fields of the section header table.
    const std::size_t offShentsize = is64 ? 0x3A : 0x2E;
    const std::uint64_t minShentsize = is64 ? 64 : 40;
    const std::uint64_t shoff = field(header + (is64 ? 0x28 : 0x20), is64 ? 8 : 4, bigEndian);
    const std::uint64_t shentsize = field(header + offShentsize, 2, bigEndian);
    std::uint64_t shnum = field(header + offShentsize + 2, 2, bigEndian);
    std::uint64_t shstrndx = field(header + offShentsize + 4, 2, bigEndian);
    if (shoff == 0 || shentsize < minShentsize || !file.Contains(shoff, shentsize))
        return std::nullopt;

    // Files with very many sections keep the count and the name-table index in section 0.
    if (shnum == 0 || shstrndx == ShnXindex) {
        unsigned char first[64];
        if (!file.Read(shoff, first, minShentsize))
            return std::nullopt;
        const Section s = decode(first, is64, bigEndian);
        if (shnum == 0)
            shnum = s.size;
        if (shstrndx == ShnXindex)
            shstrndx = s.link;
    }
    if (shnum > MaxTableBytes / shentsize || !file.Contains(shoff, shnum * shentsize) ||
        shstrndx >= shnum)
        return std::nullopt;
    std::vector<unsigned char> table(shnum * shentsize);
    if (!file.Read(shoff, table.data(), table.size()))
        return std::nullopt;
    const Section names = decode(table.data() + shstrndx * shentsize, is64, bigEndian);
    if (names.type == ShtNobits || !file.Contains(names.offset, names.size))
        return std::nullopt;
    std::vector<char> known(names.size < MaxNamesInMemory ? names.size : MaxNamesInMemory);
    if (!file.Read(names.offset, known.data(), known.size()))
        return std::nullopt;

    const std::size_t nameLength = std::strlen(name) + 1;
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const unsigned char* entry = table.data() + i * shentsize;
        const std::uint64_t at = field(entry, 4, bigEndian);
        if (at > known.size() || known.size() - at < nameLength ||
            std::memcmp(known.data() + at, name, nameLength) != 0)
            continue;
        const Section s = decode(entry, is64, bigEndian);
        if (s.type == ShtNobits || !file.Contains(s.offset, s.size))
            return std::nullopt;
        const std::size_t length = s.size < maxBytes ? static_cast<std::size_t>(s.size) : maxBytes;
        std::vector<std::uint8_t> data(length);
        if (!file.Read(s.offset, data.data(), length))
            return std::nullopt;
        return data;
    }
    return std::nullopt;
}
