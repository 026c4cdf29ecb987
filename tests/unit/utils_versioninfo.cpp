/*
 * Checks that GetVersionStr and GetVersionInfo read the version block linked into this test
 * program, both from the program itself and copied into hand-built ELF images of either class and
 * byte order and into a PE32 resource, and that files without a readable block give the default.
 * makeElf and makePe lay out a valid image with the block as payload, and each case then changes
 * one header field or block byte. versionOf, fixedOf and expectNoVersion write the image over the
 * fixture's one sample file before reading, so each call replaces what the previous call read.
 */
#include "tests/unit/utils_testtext.h"
#include "utils/extfileutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// The version block that zrt_add_version_block() put into this test program.
extern "C" const unsigned char zrt_version_block[];

namespace {

using Bytes = std::vector<std::uint8_t>;

// The library should return this only when it finds no value, and it matches no real value, so a
// silent fallback shows up as a mismatch.
const std::string Default = "<default>";

Bytes ownBlock() {
    // The root node's first two bytes hold its total length, little-endian, and that length is
    // taken as the block size: bytes 0x34 0x03 would give 0x334, an 820-byte block.
    const std::size_t size = zrt_version_block[0] | (zrt_version_block[1] << 8);
    return Bytes(zrt_version_block, zrt_version_block + size);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

void put(Bytes& b, std::size_t at, std::uint64_t value, std::size_t width, bool bigEndian = false) {
    // Writes the low width bytes of value, least significant first unless bigEndian: 0x1234 with
    // width 2 gives 34 12, or 12 34 in big-endian order.
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = bigEndian ? (width - 1 - i) * 8 : i * 8;
        b[at + i] = static_cast<std::uint8_t>(value >> shift);
    }
}

// Position of a UTF-16LE key inside a block, minus the 6-byte node header before it.
std::size_t nodeOf(const Bytes& block, const std::u16string& key) {
    Bytes pattern;
    for (char16_t c : key) {
        pattern.push_back(static_cast<std::uint8_t>(c & 0xFF));
        pattern.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // The UTF-16 terminator makes the match end with the key, so a longer key that merely starts
    // with it is not found instead.
    pattern.push_back(0);
    pattern.push_back(0);
    const auto it = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    if (it == block.end())
        throw std::runtime_error("key not in block");
    // The header is three 16-bit fields; the tests treat +0 as the node length and +2 as the value
    // length.
    return static_cast<std::size_t>(it - block.begin()) - 6;
}

// A minimal ELF file: a null section, the version section and the section-name table.
struct ElfImage {
    Bytes bytes;
    bool is64 = true;
    bool bigEndian = false;
    // Offsets of e_shoff, e_shentsize, e_shnum and e_shstrndx, which differ between ELF32 and
    // ELF64, kept so a test can corrupt the right field in either class.
    std::size_t shoffField = 0, shentsizeField = 0, shnumField = 0, shstrndxField = 0;
    // File offset of the section header table and the size of one entry, 64 or 40 bytes.
    std::size_t sectionTable = 0, sectionSize = 0;

    std::size_t section(int index) const { return sectionTable + std::size_t(index) * sectionSize; }
    std::size_t nameField(int i) const { return section(i); }
    std::size_t typeField(int i) const { return section(i) + 4; }
    // sh_offset and sh_size sit at 0x18 and 0x20 in a 64-bit section header and at 0x10 and 0x14
    // in a 32-bit one, each word() bytes wide.
    std::size_t offsetField(int i) const { return section(i) + (is64 ? 0x18 : 0x10); }
    std::size_t sizeField(int i) const { return section(i) + (is64 ? 0x20 : 0x14); }
    std::size_t word() const { return is64 ? 8 : 4; }
    void set(std::size_t at, std::uint64_t value, std::size_t width) {
        put(bytes, at, value, width, bigEndian);
    }
};

// Puts the content at 0x100, the name table right after it and the three-entry section table after
// that, rounded up to 8. For 820 bytes of content and the default name, the names take 24 bytes
// from 1076 to 1100, the table starts at 1104 and a 64-bit image is 1104 + 192 = 1296 bytes.
ElfImage makeElf(const Bytes& content, bool is64 = true, bool bigEndian = false,
                 const std::string& name = ".zrt_version") {
    ElfImage e;
    e.is64 = is64;
    e.bigEndian = bigEndian;
    // The empty name at offset 0 serves section 0, so section 1's name starts at 1 and section 2's
    // at 1 + name.size() + 1.
    const std::string names = std::string("\0", 1) + name + '\0' + ".shstrtab" + '\0';
    const std::size_t dataAt = 0x100;
    const std::size_t namesAt = dataAt + content.size();
    e.sectionTable = (namesAt + names.size() + 7) & ~std::size_t(7);
    e.sectionSize = is64 ? 64 : 40;
    e.bytes.assign(e.sectionTable + 3 * e.sectionSize, 0);
    std::memcpy(e.bytes.data(),
                "\x7F"
                "ELF",
                4);
    // Identification bytes: class 2 is 64-bit and 1 is 32-bit, data 2 is big-endian and 1
    // little-endian, then ELF version 1.
    e.bytes[4] = is64 ? 2 : 1;
    e.bytes[5] = bigEndian ? 2 : 1;
    e.bytes[6] = 1;
    std::copy(content.begin(), content.end(), e.bytes.begin() + dataAt);
    std::copy(names.begin(), names.end(), e.bytes.begin() + namesAt);
    e.shoffField = is64 ? 0x28 : 0x20;
    e.shentsizeField = is64 ? 0x3A : 0x2E;
    e.shnumField = e.shentsizeField + 2;
    e.shstrndxField = e.shentsizeField + 4;
    e.set(16, 2, 2); // ET_EXEC
    e.set(e.shoffField, e.sectionTable, e.word());
    e.set(e.shentsizeField, e.sectionSize, 2);
    e.set(e.shnumField, 3, 2);
    e.set(e.shstrndxField, 2, 2);
    e.set(e.nameField(1), 1, 4);
    e.set(e.typeField(1), 1, 4); // SHT_PROGBITS
    e.set(e.offsetField(1), dataAt, e.word());
    e.set(e.sizeField(1), content.size(), e.word());
    e.set(e.nameField(2), 1 + name.size() + 1, 4);
    e.set(e.typeField(2), 3, 4); // SHT_STRTAB
    e.set(e.offsetField(2), namesAt, e.word());
    e.set(e.sizeField(2), names.size(), e.word());
    return e;
}

// A minimal PE32 file with one section ".rsrc" holding an RT_VERSION resource.
struct PeImage {
    Bytes bytes;
    // The PE signature at 0x40 plus the 2-byte machine field puts the section count at 0x46.
    std::size_t sectionCountField = 0x46;
    std::size_t rsrc = 0x200;             // file offset of the resource section (RVA 0x1000)
    std::size_t dataEntry = 0x200 + 0x48; // the resource's data entry
    std::size_t typeId = 0x200 + 16;      // the type directory's entry id
};

// e_lfanew at 0x3C points to the PE signature at 0x40; the file header follows at 0x44, the
// 224-byte optional header at 0x58 and one section header after it. The resource section lies at
// file offset 0x200 and RVA 0x1000, with type, name and language directories of 0x18 bytes each,
// the data entry at 0x48 and the block at 0x58.
PeImage makePe(const Bytes& block) {
    PeImage p;
    const std::size_t rsrcSize = 0x58 + block.size();
    p.bytes.assign(p.rsrc + rsrcSize, 0);
    Bytes& b = p.bytes;
    b[0] = 'M';
    b[1] = 'Z';
    put(b, 0x3C, 0x40, 4);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    put(b, 0x44, 0x14C, 2); // i386
    put(b, 0x46, 1, 2);     // one section
    put(b, 0x54, 224, 2);   // size of the optional header
    const std::size_t opt = 0x58;
    put(b, opt, 0x10B, 2);   // PE32
    put(b, opt + 92, 16, 4); // data directories
    // Data directory 2, the resource table, starts 16 bytes into the directory array at opt + 96.
    put(b, opt + 96 + 2 * 8, 0x1000, 4);
    put(b, opt + 96 + 2 * 8 + 4, rsrcSize, 4);
    const std::size_t sec = opt + 224;
    std::memcpy(&b[sec], ".rsrc", 5);
    put(b, sec + 8, rsrcSize, 4);
    put(b, sec + 12, 0x1000, 4);
    put(b, sec + 16, rsrcSize, 4);
    put(b, sec + 20, p.rsrc, 4);
    const std::size_t r = p.rsrc;
    put(b, r + 14, 1, 2); // type directory: one id entry, RT_VERSION
    put(b, r + 16, 16, 4);
    // The high bit marks a subdirectory; the low bits are its offset from the section start, here
    // the name directory at 0x18.
    put(b, r + 20, 0x80000000u | 0x18, 4);
    put(b, r + 0x18 + 14, 1, 2); // name directory: id 1
    put(b, r + 0x18 + 16, 1, 4);
    put(b, r + 0x18 + 20, 0x80000000u | 0x30, 4);
    put(b, r + 0x30 + 14, 1, 2); // language directory: Russian
    put(b, r + 0x30 + 16, 0x0419, 4);
    // No high bit: this entry leads to the data entry at section offset 0x48.
    put(b, r + 0x30 + 20, 0x48, 4);
    // RVA 0x1058 lies 0x58 into the section at RVA 0x1000, that is file offset 0x258, where the
    // block is copied below.
    put(b, r + 0x48, 0x1000 + 0x58, 4); // data entry: RVA and size
    put(b, r + 0x48 + 4, block.size(), 4);
    std::copy(block.begin(), block.end(), b.begin() + static_cast<std::ptrdiff_t>(r + 0x58));
    return p;
}

class VersionInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zrtversion-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_file = m_dir + "/sample";
    }
    // Removes only the sample file and the folder, so a test must leave no other file there or
    // rmdir fails and the folder stays.
    void TearDown() override {
        ::unlink(m_file.c_str());
        ::rmdir(m_dir.c_str());
    }

    // Overwrites the sample file before each read, so the result is for this image only.
    std::string versionOf(const Bytes& file, const std::string& key = "FileVersion") {
        writeFile(m_file, file);
        return GetVersionStr(m_file, key, Default);
    }
    // GetVersionInfo on the file: true only when it filled the record.
    bool fixedOf(const Bytes& file, VS_FIXEDFILEINFO& info) {
        writeFile(m_file, file);
        return GetVersionInfo(m_file, info);
    }
    void expectNoVersion(const Bytes& file) {
        EXPECT_EQ(versionOf(file), Default);
        EXPECT_EQ(versionOf(file, "CompanyName"), Default);
        VS_FIXEDFILEINFO info;
        // A fill pattern unlike the signature a filled record carries, so any write into the
        // record is seen.
        std::memset(&info, 0x5A, sizeof(info));
        EXPECT_FALSE(fixedOf(file, info));
        EXPECT_EQ(info.dwSignature, 0x5A5A5A5Au); // left untouched
    }

    std::string m_dir;
    std::string m_file;
};

TEST_F(VersionInfo, OwnProgramCarriesTheVersionValues) {
    const struct {
        const char* key;
        std::string value;
    } cases[] = {
        {"FileVersion", ZRT_TEST_VERSION},
        {"fileversion", ZRT_TEST_VERSION}, // keys match without regard to ASCII case
        {"FileDescription", Cp1251("Настройка блоков ZRT-1")},
        {"InternalName", "ZRT1Setup"},
        {"OriginalFilename", "ZRT1Setup.exe"},
        {"ProductName", "ZRT1Setup"},
        {"ProductVersion", "1.0"},
        {"CompanyName", ZRT_TEST_COMPANY},
        {"LegalCopyright", Cp1251(ZRT_TEST_COPYRIGHT)},
        {"Comments", ZRT_TEST_WEB},
        {"LegalTrademarks", Default}, // empty values give the default
        {"SpecialBuild", Default},
        {"NoSuchKey", Default},
        {"", Default},
    };
    char own[4096] = {};
    // readlink adds no terminator, so the buffer starts zeroed and at most size - 1 bytes are
    // read.
    ASSERT_GT(::readlink("/proc/self/exe", own, sizeof(own) - 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // An empty path is expected to read this program, the same as its own path from /proc.
        EXPECT_EQ(GetVersionStr("", c.key, Default), c.value);
        EXPECT_EQ(GetVersionStr(own, c.key, Default), c.value);
    }

    VS_FIXEDFILEINFO info{};
    ASSERT_TRUE(GetVersionInfo("", info));
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwFileVersionMS, 0x00010001u); // 1.1
    EXPECT_EQ(info.dwFileVersionLS, 0x00060037u); // 6.55
    EXPECT_EQ(info.dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(info.dwProductVersionLS, 0x00060037u);
    EXPECT_EQ(info.dwFileOS, 0x00000004u);   // VOS__WINDOWS32
    EXPECT_EQ(info.dwFileType, 0x00000001u); // VFT_APP
}

TEST_F(VersionInfo, FilesWithoutABlockGiveTheDefault) {
    EXPECT_EQ(GetVersionStr(ZRT_TEST_LIBRARY_FILE, "FileVersion", Default), Default);
    EXPECT_EQ(GetVersionStr(m_dir + "/missing", "FileVersion", Default), Default);
    // A directory path must give the default, not an error.
    EXPECT_EQ(GetVersionStr(m_dir, "FileVersion", Default), Default);
    expectNoVersion({});
    expectNoVersion(Bytes{'h', 'e', 'l', 'l', 'o'});
    // Name matching is exact and whole: a case change or one extra trailing character must miss
    // the section.
    expectNoVersion(makeElf(ownBlock(), true, false, ".zrt_versioN").bytes);
    expectNoVersion(makeElf(ownBlock(), true, false, ".zrt_version2").bytes);
}

TEST_F(VersionInfo, ReadsElfOfEitherClassAndByteOrderAndPe) {
    const Bytes block = ownBlock();
    for (bool is64 : {true, false}) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(is64 ? "ELF64 " : "ELF32 ") + (bigEndian ? "MSB" : "LSB"));
            EXPECT_EQ(versionOf(makeElf(block, is64, bigEndian).bytes), ZRT_TEST_VERSION);
        }
    }
    // A section longer than the block (padding) is fine.
    Bytes padded = block;
    padded.resize(block.size() + 64, 0);
    EXPECT_EQ(versionOf(makeElf(padded).bytes), ZRT_TEST_VERSION);
    // Section count and name-table index kept in section 0, as files with many sections do.
    ElfImage extended = makeElf(block);
    // e_shnum 0 moves the section count into section 0's sh_size (3 here), and e_shstrndx 0xFFFF
    // moves the name-table index into section 0's sh_link at +0x28 (2 here).
    extended.set(extended.shnumField, 0, 2);
    extended.set(extended.sizeField(0), 3, 8);
    extended.set(extended.shstrndxField, 0xFFFF, 2);
    extended.set(extended.section(0) + 0x28, 2, 4);
    EXPECT_EQ(versionOf(extended.bytes), ZRT_TEST_VERSION);

    EXPECT_EQ(versionOf(makePe(block).bytes), ZRT_TEST_VERSION);
    EXPECT_EQ(versionOf(makePe(block).bytes, "FileDescription"), Cp1251("Настройка блоков ZRT-1"));
    VS_FIXEDFILEINFO info{};
    EXPECT_TRUE(fixedOf(makePe(block).bytes, info));
    EXPECT_EQ(info.dwFileVersionLS, 0x00060037u);
}

TEST_F(VersionInfo, TruncatedCopiesOfOwnProgram) {
    char own[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", own, sizeof(own) - 1), 0);
    const Bytes program = readFile(own);
    ASSERT_GT(program.size(), 4096u);
    const Bytes block = ownBlock();
    // Finds the block's offset in the program so one cut can fall 10 bytes inside it.
    const auto at = std::search(program.begin(), program.end(), block.begin(), block.end());
    ASSERT_NE(at, program.end());
    const std::size_t blockAt = static_cast<std::size_t>(at - program.begin());

    // The untruncated copy must read, so a default for any shorter copy comes from the cut alone.
    EXPECT_EQ(versionOf(program), ZRT_TEST_VERSION); // the copy itself is fine
    // Cuts from an empty file through the first 64 bytes, into the block, halfway and one byte
    // short of the end.
    for (std::size_t length :
         {std::size_t(0), std::size_t(4), std::size_t(16), std::size_t(63), std::size_t(64),
          blockAt + 10, program.size() / 2, program.size() - 1}) {
        SCOPED_TRACE(length);
        expectNoVersion(
            Bytes(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(length)));
    }
}

TEST_F(VersionInfo, HostileElfHeadersGiveTheDefault) {
    const Bytes block = ownBlock();
    // Near 2^64, so this offset plus almost any size wraps around in 64-bit arithmetic.
    const std::uint64_t huge = 0xFFFFFFFFFFFFFFF0ull;
    const struct {
        const char* what;
        std::function<void(ElfImage&)> corrupt;
    } cases[] = {
        {"magic", [](ElfImage& e) { e.bytes[1] = 'X'; }},
        {"class", [](ElfImage& e) { e.bytes[4] = 3; }},
        {"byte order", [](ElfImage& e) { e.bytes[5] = 0; }},
        {"table past end", [](ElfImage& e) { e.set(e.shoffField, e.bytes.size() - 10, 8); }},
        {"table offset wraps", [&](ElfImage& e) { e.set(e.shoffField, huge, 8); }},
        {"no table", [](ElfImage& e) { e.set(e.shoffField, 0, 8); }},
        {"many sections", [](ElfImage& e) { e.set(e.shnumField, 0xFFFF, 2); }},
        {"extended count",
         [](ElfImage& e) {
             e.set(e.shnumField, 0, 2);
             e.set(e.sizeField(0), 0xFFFFFFFFFFFFull, 8);
         }},
        {"name table index", [](ElfImage& e) { e.set(e.shstrndxField, 3, 2); }},
        {"extended name table index",
         [](ElfImage& e) {
             e.set(e.shstrndxField, 0xFFFF, 2);
             e.set(e.section(0) + 0x28, 0x7FFFFFFF, 4);
         }},
        {"entry size", [](ElfImage& e) { e.set(e.shentsizeField, 8, 2); }},
        {"entry size zero", [](ElfImage& e) { e.set(e.shentsizeField, 0, 2); }},
        {"data past end", [](ElfImage& e) { e.set(e.offsetField(1), e.bytes.size() - 4, 8); }},
        {"data offset wraps", [&](ElfImage& e) { e.set(e.offsetField(1), huge, 8); }},
        {"data size huge", [](ElfImage& e) { e.set(e.sizeField(1), 1ull << 40, 8); }},
        {"no bits", [](ElfImage& e) { e.set(e.typeField(1), 8, 4); }},
        {"name outside table", [](ElfImage& e) { e.set(e.nameField(1), 0xFFFFFFFF, 4); }},
        {"name at table end", [](ElfImage& e) { e.set(e.nameField(1), 20, 4); }},
        {"name table past end", [](ElfImage& e) { e.set(e.sizeField(2), 1ull << 40, 8); }},
        {"section shorter than block",
         [&](ElfImage& e) { e.set(e.sizeField(1), block.size() - 1, 8); }},
    };
    // Each case damages one field of a fresh valid image; the 8-byte writes match the 64-bit
    // default image.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ElfImage e = makeElf(block);
        c.corrupt(e);
        expectNoVersion(e.bytes);
    }
}

TEST_F(VersionInfo, HostilePeHeadersGiveTheDefault) {
    const Bytes block = ownBlock();
    const struct {
        const char* what;
        std::function<void(PeImage&)> corrupt;
    } cases[] = {
        {"header offset", [](PeImage& p) { put(p.bytes, 0x3C, 0xFFFFFFF0u, 4); }},
        {"no sections", [](PeImage& p) { put(p.bytes, p.sectionCountField, 0, 2); }},
        {"many sections, data outside",
         [](PeImage& p) {
             put(p.bytes, p.sectionCountField, 0xFFFF, 2);
             put(p.bytes, p.dataEntry, 0x7FFFFFF0u, 4);
         }},
        {"no version type", [](PeImage& p) { put(p.bytes, p.typeId, 3, 4); }},
        {"many entries",
         [](PeImage& p) {
             put(p.bytes, p.typeId, 3, 4);
             // Offset 12 of a resource directory counts named entries; 0xFFFF of them claims far
             // more entries than the section holds.
             put(p.bytes, p.rsrc + 12, 0xFFFF, 2);
         }},
        {"subdirectory outside", [](PeImage& p) { put(p.bytes, p.typeId + 4, 0xFFFFFFFFu, 4); }},
        {"data outside", [](PeImage& p) { put(p.bytes, p.dataEntry, 0x7FFFFFF0u, 4); }},
        {"data size huge", [](PeImage& p) { put(p.bytes, p.dataEntry + 4, 0xFFFFFFF0u, 4); }},
        {"directory loop", [](PeImage& p) { put(p.bytes, p.rsrc + 0x18 + 20, 0x80000000u, 4); }},
    };
    // Each case damages a fresh image; in the loop case the name directory's entry, 0x80000000
    // with offset 0, points back at the type directory at the section start, so following
    // subdirectories never reaches data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeImage p = makePe(block);
        c.corrupt(p);
        expectNoVersion(p.bytes);
    }
}

TEST_F(VersionInfo, CorruptBlocks) {
    const Bytes good = ownBlock();
    const std::size_t fileVersion = nodeOf(good, u"FileVersion");
    // 6 header bytes plus 24 bytes of FileVersion and its terminator make 30, padded to the 4-byte
    // boundary 32.
    const std::size_t fileVersionValue = fileVersion + 32; // header, "FileVersion\0", padding
    const std::size_t translation = nodeOf(good, u"Translation");
    const std::size_t translationValue = translation + 32;
    const std::size_t table = nodeOf(good, u"041904E3");
    // 6 + 18 bytes of 041904E3 and its terminator give 24, already on a 4-byte boundary.
    const std::size_t firstString = table + 24; // header and "041904E3\0" end aligned

    const struct {
        const char* what;
        std::function<void(Bytes&)> corrupt;
        // The expected FileVersion after the change: a value length past its node still reads in
        // full, a character outside the code page becomes one ?, a surrogate pair becomes a single
        // ?, and a zero in the fourth character ends the value after 1.1.
        std::string version;
    } cases[] = {
        {"root longer than section", [](Bytes& b) { put(b, 0, b.size() + 2, 2); }, Default},
        {"root length zero", [](Bytes& b) { put(b, 0, 0, 2); }, Default},
        {"root key", [](Bytes& b) { b[6] = 'X'; }, Default},
        {"value length beyond node", [&](Bytes& b) { put(b, fileVersion + 2, 0xFFFF, 2); },
         ZRT_TEST_VERSION},
        {"value length zero", [&](Bytes& b) { put(b, fileVersion + 2, 0, 2); }, Default},
        {"key without end", [&](Bytes& b) { put(b, fileVersion, 8, 2); }, Default},
        {"child shorter than a header", [&](Bytes& b) { put(b, firstString, 2, 2); }, Default},
        {"other translation", [&](Bytes& b) { put(b, translationValue, 0x0409, 2); }, Default},
        {"empty translation", [&](Bytes& b) { put(b, translation + 2, 0, 2); }, Default},
        {"translation shorter than an entry", [&](Bytes& b) { put(b, translation + 2, 3, 2); },
         Default},
        {"character outside the code page", [&](Bytes& b) { put(b, fileVersionValue, 0x4E2D, 2); },
         "?.1.6.55"},
        {"surrogate pair",
         [&](Bytes& b) {
             put(b, fileVersionValue, 0xD83D, 2);
             put(b, fileVersionValue + 2, 0xDE00, 2);
         },
         "?1.6.55"},
        {"zero inside the value", [&](Bytes& b) { put(b, fileVersionValue + 6, 0, 2); }, "1.1"},
    };
    ASSERT_EQ(versionOf(makeElf(good).bytes), ZRT_TEST_VERSION);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = good;
        c.corrupt(block);
        EXPECT_EQ(versionOf(makeElf(block).bytes), c.version);
    }
}

// Every byte of the block set to 0x00 and to 0xFF in turn: the reader must stay inside the
// block (the sanitizer build checks the reads) and never invent a longer value.
TEST_F(VersionInfo, EveryCorruptByteIsSafe) {
    const Bytes good = ownBlock();
    int defaults = 0;
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0xFF)}) {
            Bytes block = good;
            block[at] = value;
            // Each value character comes from a 2-byte UTF-16 unit inside the block, so a result
            // longer than half the block would mean the reader went past it.
            const std::string version = versionOf(makeElf(block).bytes);
            if (version == Default)
                ++defaults;
            else
                ASSERT_LE(version.size(), good.size() / 2) << "byte " << at;
            VS_FIXEDFILEINFO info{};
            // The result is not checked; the call only has to stay within bounds on the same
            // damaged file.
            GetVersionInfo(m_file, info);
        }
    }
    // At least one change must make the reader give up, showing that damage is noticed rather than
    // every variant being read.
    EXPECT_GT(defaults, 0);
}

} // namespace
