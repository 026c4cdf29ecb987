#include "utils/peresource.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t RtVersion = 16;
constexpr std::uint32_t ResourceDirectory = 2;
constexpr std::uint32_t SubdirectoryBit = 0x80000000u;
constexpr std::uint32_t NameBit = 0x80000000u;

class PeFile {
  public:
    explicit PeFile(const FileReader& file) : m_file(file) {}

    bool u16(std::uint64_t at, std::uint32_t& value) const { return read(at, 2, value); }
    bool u32(std::uint64_t at, std::uint32_t& value) const { return read(at, 4, value); }

    bool open() {
        std::uint32_t mz = 0, lfanew = 0, signature = 0;
        if (!u16(0, mz) || mz != 0x5A4D || !u32(0x3C, lfanew) || !u32(lfanew, signature) ||
            signature != 0x00004550)
            return false;
        const std::uint64_t coff = std::uint64_t(lfanew) + 4;
        std::uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
        if (!u16(coff + 2, sectionCount) || !u16(coff + 16, optionalSize))
            return false;
        const std::uint64_t optional = coff + 20;
        if (!u16(optional, magic) || (magic != 0x10B && magic != 0x20B))
            return false;
        const std::uint64_t countField = magic == 0x10B ? 92 : 108;
        const std::uint64_t directories = countField + 4;
        std::uint32_t directoryCount = 0;
        if (countField + 4 > optionalSize || !u32(optional + countField, directoryCount) ||
            directoryCount <= ResourceDirectory ||
            directories + (ResourceDirectory + 1) * 8 > optionalSize)
            return false;
        if (!u32(optional + directories + ResourceDirectory * 8, m_resourceRva))
            return false;
        readSections(optional + optionalSize, sectionCount);
        return m_resourceRva != 0;
    }

    // File offset of a relative virtual address that lies in a section's raw data.
    bool map(std::uint64_t rva, std::uint64_t& offset) const {
        for (const Section& s : m_sections) {
            if (rva >= s.address && rva - s.address < s.rawSize) {
                offset = std::uint64_t(s.rawOffset) + (rva - s.address);
                return true;
            }
        }
        return false;
    }

    // The entry of a resource directory (at resource offset `directory`) with the given id,
    // or its first entry when id is negative. Gives the entry's data field.
    bool entry(std::uint32_t directory, long id, std::uint32_t& data) const {
        std::uint64_t at = 0;
        std::uint32_t named = 0, ids = 0;
        if (!map(std::uint64_t(m_resourceRva) + directory, at) || !u16(at + 12, named) ||
            !u16(at + 14, ids))
            return false;
        // All entries in one read (at most 131070 of 8 bytes); those past the file's end
        // are not there.
        const std::vector<unsigned char> entries = readUpTo(at + 16, named + ids, 8);
        for (std::size_t i = 0; i < entries.size(); i += 8) {
            const std::uint32_t name = le32(&entries[i]);
            data = le32(&entries[i + 4]);
            if (id < 0 || ((name & NameBit) == 0 && name == static_cast<std::uint32_t>(id)))
                return true;
        }
        return false;
    }

    std::uint32_t resourceRva() const { return m_resourceRva; }

  private:
    struct Section {
        std::uint32_t address, rawSize, rawOffset;
    };

    static std::uint32_t le32(const unsigned char* p) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }

    bool read(std::uint64_t at, std::size_t width, std::uint32_t& value) const {
        unsigned char bytes[4] = {};
        if (!m_file.Read(at, bytes, width))
            return false;
        value = le32(bytes);
        return true;
    }

    // As many of `count` records of `width` bytes at `at` as the file holds, in one read.
    std::vector<unsigned char> readUpTo(std::uint64_t at, std::uint64_t count,
                                        std::uint64_t width) const {
        if (!m_file.Contains(at, 0))
            return {};
        count = std::min(count, (m_file.Size() - at) / width);
        std::vector<unsigned char> bytes(count * width);
        if (!m_file.Read(at, bytes.data(), bytes.size()))
            bytes.clear();
        return bytes;
    }

    // The section table (at most 65535 headers of 40 bytes) in one read; headers past the
    // file's end are not there.
    void readSections(std::uint64_t at, std::uint32_t count) {
        const std::vector<unsigned char> table = readUpTo(at, count, 40);
        for (std::size_t i = 0; i < table.size(); i += 40)
            m_sections.push_back(
                {le32(&table[i + 12]), le32(&table[i + 16]), le32(&table[i + 20])});
    }

    const FileReader& m_file;
    std::vector<Section> m_sections;
    std::uint32_t m_resourceRva = 0;
};

} // namespace

std::optional<std::vector<std::uint8_t>> ReadPeVersionResource(const FileReader& file,
                                                               std::size_t maxBytes) {
    PeFile pe(file);
    if (!pe.open())
        return std::nullopt;
    // Three levels: type (RT_VERSION), then the first name, then the first language.
    std::uint32_t typeEntry = 0, nameEntry = 0, languageEntry = 0;
    if (!pe.entry(0, RtVersion, typeEntry) || !(typeEntry & SubdirectoryBit) ||
        !pe.entry(typeEntry & ~SubdirectoryBit, -1, nameEntry) || !(nameEntry & SubdirectoryBit) ||
        !pe.entry(nameEntry & ~SubdirectoryBit, -1, languageEntry) ||
        (languageEntry & SubdirectoryBit))
        return std::nullopt;
    std::uint64_t dataEntry = 0, offset = 0;
    std::uint32_t dataRva = 0, dataSize = 0;
    if (!pe.map(std::uint64_t(pe.resourceRva()) + languageEntry, dataEntry) ||
        !pe.u32(dataEntry, dataRva) || !pe.u32(dataEntry + 4, dataSize) || !pe.map(dataRva, offset))
        return std::nullopt;
    const std::size_t length = dataSize < maxBytes ? dataSize : maxBytes;
    std::vector<std::uint8_t> data(length);
    if (!file.Read(offset, data.data(), length))
        return std::nullopt;
    return data;
}
