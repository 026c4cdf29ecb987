// Fuzzes the version reader. The first byte chooses what the rest is:
//  - bit 0 clear: a bare version block, queried for strings and for the fixed part; the
//    answers must not change when bytes follow the length its root claims, and a string is
//    never longer than the block could hold;
//  - bits 0 and 1 set: the content of the version section of a small, well-formed ELF file
//    (class and byte order from bits 2 and 3) that is written to an in-memory file and read
//    the way GetVersionStr reads a program: the reader must give back exactly the block the
//    content's root length names, and the same answers as the bare block;
//  - bit 0 set, bit 1 clear: a whole file (ELF, PE or anything) read the same way: whatever
//    the reader gives back must be a piece of the file, cut to its root length.
#include "utils/versionblock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const Keys[] = {"FileVersion", "", "a\\b", "CompanyName", "\\", "ProductVersion"};

void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

struct Answers {
    std::optional<std::string> text;
    bool fixed = false;
    VS_FIXEDFILEINFO info{};

    bool operator==(const Answers& o) const {
        return text == o.text && fixed == o.fixed && std::memcmp(&info, &o.info, sizeof(info)) == 0;
    }
};

Answers ask(const std::uint8_t* data, std::size_t size, const char* key) {
    Answers a;
    a.text = versionblock::FindString(data, size, key);
    std::memset(&a.info, 0xA5, sizeof(a.info));
    a.fixed = versionblock::FindFixedInfo(data, size, a.info);
    if (a.text)
        check(a.text->size() <= size / 2, "a string longer than the block holds");
    if (!a.fixed) {
        VS_FIXEDFILEINFO untouched;
        std::memset(&untouched, 0xA5, sizeof(untouched));
        check(std::memcmp(&a.info, &untouched, sizeof(untouched)) == 0,
              "the fixed part was written although none was found");
    }
    return a;
}

std::optional<Bytes> readAsFile(const Bytes& file) {
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<Bytes> block;
    if (::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()))
        block = versionblock::ReadFromFile("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    return block;
}

void put(Bytes& b, std::size_t at, std::uint64_t value, std::size_t width, bool bigEndian) {
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (bigEndian ? (width - 1 - i) * 8 : i * 8));
}

// An ELF file with a null section, the version section holding `content` and the names.
Bytes elfAround(const std::uint8_t* content, std::size_t size, bool is64, bool bigEndian) {
    const std::string names =
        std::string("\0", 1) + versionblock::ElfSection + '\0' + ".shstrtab" + '\0';
    const std::size_t dataAt = 64, namesAt = dataAt + size;
    const std::size_t table = (namesAt + names.size() + 7) & ~std::size_t(7);
    const std::size_t entry = is64 ? 64 : 40, word = is64 ? 8 : 4;
    Bytes b(table + 3 * entry, 0);
    const std::uint8_t magic[] = {0x7F, 'E', 'L', 'F'};
    std::copy(magic, magic + 4, b.begin());
    b[4] = is64 ? 2 : 1;
    b[5] = bigEndian ? 2 : 1;
    b[6] = 1;
    std::copy(content, content + size, b.begin() + dataAt);
    std::copy(names.begin(), names.end(), b.begin() + namesAt);
    const std::size_t shentsize = is64 ? 0x3A : 0x2E;
    put(b, is64 ? 0x28 : 0x20, table, word, bigEndian);
    put(b, shentsize, entry, 2, bigEndian);
    put(b, shentsize + 2, 3, 2, bigEndian);
    put(b, shentsize + 4, 2, 2, bigEndian);
    const std::size_t offsetField = is64 ? 0x18 : 0x10, sizeField = is64 ? 0x20 : 0x14;
    const struct {
        std::size_t name, type, offset, size;
    } sections[] = {{1, 1, dataAt, size}, {names.size() - 10, 3, namesAt, names.size()}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t at = table + (i + 1) * entry;
        put(b, at, sections[i].name, 4, bigEndian);
        put(b, at + 4, sections[i].type, 4, bigEndian);
        put(b, at + offsetField, sections[i].offset, word, bigEndian);
        put(b, at + sizeField, sections[i].size, word, bigEndian);
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    const char* key = Keys[(mode >> 4) % (sizeof(Keys) / sizeof(Keys[0]))];

    if (!(mode & 1)) {
        const Answers bare = ask(data, size, key);
        const std::size_t root = size >= 2 ? (data[0] | (data[1] << 8)) : 0;
        if (root <= size) {
            Bytes longer(data, data + size);
            longer.insert(longer.end(), 32, static_cast<std::uint8_t>(mode));
            check(ask(longer.data(), longer.size(), key) == bare, "bytes after the block count");
        }
    } else if (mode & 2) {
        const std::optional<Bytes> block = readAsFile(elfAround(data, size, mode & 4, mode & 8));
        const std::size_t root = size >= 2 ? (data[0] | (data[1] << 8)) : 0;
        const bool whole = size >= 6 && root >= 6 && root <= size;
        check(block.has_value() == whole, "the version section was not read as it is");
        if (block) {
            check(block->size() == root && std::equal(block->begin(), block->end(), data),
                  "the block read differs from the section");
            check(ask(block->data(), block->size(), key) == ask(data, root, key),
                  "the block read from the file answers differently");
        }
    } else {
        const Bytes file(data, data + size);
        const std::optional<Bytes> block = readAsFile(file);
        if (block) {
            check(block->size() >= 6 && block->size() <= 0xFFFF, "block size");
            check((*block)[0] + ((*block)[1] << 8) == static_cast<int>(block->size()),
                  "block not cut to its root length");
            check(std::search(file.begin(), file.end(), block->begin(), block->end()) != file.end(),
                  "the block is not a piece of the file");
            ask(block->data(), block->size(), key);
        }
    }
    return 0;
}
