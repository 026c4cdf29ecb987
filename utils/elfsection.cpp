#include "elfsection.h"

#include <cstring>

namespace {

constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint16_t kShnXindex = 0xFFFF;

// Integer fields of the file in its own byte order.
class ElfFields {
  public:
    ElfFields(const FileReader& file, bool bigEndian) : m_file(file), m_bigEndian(bigEndian) {}

    bool read(std::uint64_t offset, std::size_t width, std::uint64_t& value) const {
        unsigned char bytes[8];
        if (!m_file.Read(offset, bytes, width))
            return false;
        value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t shift = m_bigEndian ? (width - 1 - i) * 8 : i * 8;
            value |= std::uint64_t(bytes[i]) << shift;
        }
        return true;
    }

  private:
    const FileReader& m_file;
    bool m_bigEndian;
};

struct Section {
    std::uint64_t name = 0;
    std::uint64_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t link = 0;
};

} // namespace

std::optional<std::vector<std::uint8_t>> ReadElfSection(const FileReader& file, const char* name,
                                                        std::size_t maxBytes) {
    unsigned char ident[16];
    if (!file.Read(0, ident, sizeof(ident)) || std::memcmp(ident,
                                                           "\x7F"
                                                           "ELF",
                                                           4) != 0)
        return std::nullopt;
    const bool is64 = ident[4] == 2;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
        return std::nullopt;
    const ElfFields f(file, ident[5] == 2);
    const std::size_t word = is64 ? 8 : 4;

    // Offsets of the fields of the file header and of a section header.
    const std::uint64_t offShoff = is64 ? 0x28 : 0x20;
    const std::uint64_t offShentsize = is64 ? 0x3A : 0x2E;
    const std::uint64_t minShentsize = is64 ? 64 : 40;
    std::uint64_t shoff = 0, shentsize = 0, shnum = 0, shstrndx = 0;
    if (!f.read(offShoff, word, shoff) || !f.read(offShentsize, 2, shentsize) ||
        !f.read(offShentsize + 2, 2, shnum) || !f.read(offShentsize + 4, 2, shstrndx))
        return std::nullopt;
    if (shoff == 0 || shentsize < minShentsize)
        return std::nullopt;

    auto readSection = [&](std::uint64_t index, Section& s) {
        if (index > file.Size() / shentsize)
            return false;
        const std::uint64_t at = shoff + index * shentsize;
        if (at < shoff || !file.Contains(at, shentsize))
            return false;
        return f.read(at, 4, s.name) && f.read(at + 4, 4, s.type) &&
               f.read(at + (is64 ? 0x18 : 0x10), word, s.offset) &&
               f.read(at + (is64 ? 0x20 : 0x14), word, s.size) &&
               f.read(at + (is64 ? 0x28 : 0x18), 4, s.link);
    };

    // Files with very many sections keep the count and the name-table index in section 0.
    if (shnum == 0 || shstrndx == kShnXindex) {
        Section first;
        if (!readSection(0, first))
            return std::nullopt;
        if (shnum == 0)
            shnum = first.size;
        if (shstrndx == kShnXindex)
            shstrndx = first.link;
    }
    if (shnum > file.Size() / shentsize || !file.Contains(shoff, shnum * shentsize))
        return std::nullopt;
    Section names;
    if (shstrndx >= shnum || !readSection(shstrndx, names) || names.type == kShtNobits ||
        !file.Contains(names.offset, names.size))
        return std::nullopt;

    const std::size_t nameLength = std::strlen(name) + 1;
    std::vector<char> candidate(nameLength);
    for (std::uint64_t i = 0; i < shnum; ++i) {
        Section s;
        if (!readSection(i, s))
            return std::nullopt; // the table runs past the end of the file
        if (s.name >= names.size || names.size - s.name < nameLength ||
            !file.Read(names.offset + s.name, candidate.data(), nameLength) ||
            std::memcmp(candidate.data(), name, nameLength) != 0)
            continue;
        if (s.type == kShtNobits || !file.Contains(s.offset, s.size))
            return std::nullopt;
        const std::size_t length = s.size < maxBytes ? static_cast<std::size_t>(s.size) : maxBytes;
        std::vector<std::uint8_t> data(length);
        if (!file.Read(s.offset, data.data(), length))
            return std::nullopt;
        return data;
    }
    return std::nullopt;
}
