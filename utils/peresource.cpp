#include "peresource.h"

#include <cstring>

namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kNameBit = 0x80000000u;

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
        std::uint32_t optionalSize = 0, magic = 0;
        if (!u16(coff + 2, m_sectionCount) || !u16(coff + 16, optionalSize))
            return false;
        const std::uint64_t optional = coff + 20;
        if (!u16(optional, magic) || (magic != 0x10B && magic != 0x20B))
            return false;
        const std::uint64_t countField = magic == 0x10B ? 92 : 108;
        const std::uint64_t directories = countField + 4;
        std::uint32_t directoryCount = 0;
        if (countField + 4 > optionalSize || !u32(optional + countField, directoryCount) ||
            directoryCount <= kResourceDirectory ||
            directories + (kResourceDirectory + 1) * 8 > optionalSize)
            return false;
        if (!u32(optional + directories + kResourceDirectory * 8, m_resourceRva))
            return false;
        m_sections = optional + optionalSize;
        return m_resourceRva != 0;
    }

    // File offset of a relative virtual address that lies in a section's raw data.
    bool map(std::uint64_t rva, std::uint64_t& offset) const {
        for (std::uint32_t i = 0; i < m_sectionCount; ++i) {
            const std::uint64_t header = m_sections + std::uint64_t(i) * 40;
            std::uint32_t address = 0, rawSize = 0, rawOffset = 0;
            if (!u32(header + 12, address) || !u32(header + 16, rawSize) ||
                !u32(header + 20, rawOffset))
                return false;
            if (rva >= address && rva - address < rawSize) {
                offset = std::uint64_t(rawOffset) + (rva - address);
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
        for (std::uint32_t i = 0; i < named + ids; ++i) {
            std::uint32_t name = 0;
            if (!u32(at + 16 + i * 8, name) || !u32(at + 20 + i * 8, data))
                return false;
            if (id < 0 || ((name & kNameBit) == 0 && name == static_cast<std::uint32_t>(id)))
                return true;
        }
        return false;
    }

    std::uint32_t resourceRva() const { return m_resourceRva; }

  private:
    bool read(std::uint64_t at, std::size_t width, std::uint32_t& value) const {
        unsigned char bytes[4] = {};
        if (!m_file.Read(at, bytes, width))
            return false;
        value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= std::uint32_t(bytes[i]) << (8 * i);
        return true;
    }

    const FileReader& m_file;
    std::uint32_t m_sectionCount = 0;
    std::uint64_t m_sections = 0;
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
    if (!pe.entry(0, kRtVersion, typeEntry) || !(typeEntry & kSubdirectoryBit) ||
        !pe.entry(typeEntry & ~kSubdirectoryBit, -1, nameEntry) ||
        !(nameEntry & kSubdirectoryBit) ||
        !pe.entry(nameEntry & ~kSubdirectoryBit, -1, languageEntry) ||
        (languageEntry & kSubdirectoryBit))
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
