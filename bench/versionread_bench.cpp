// How long the version reader takes on files built to be slow: sparse ELF files whose section
// count comes from section 0 and covers the whole file with all-zero section headers, and a PE
// file whose section table and resource directories are as long as their 16-bit counts allow.
// Usage: versionread_bench [rounds [part of a case name]]
#include "utils/extfileutils.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void put(std::vector<unsigned char>& b, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

bool writeSparse(const std::string& file, const std::vector<unsigned char>& head,
                 std::uint64_t size) {
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                    ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size());
    ::close(fd);
    return ok;
}

bool zeroSectionElf(const std::string& file, std::uint64_t size) {
    std::vector<unsigned char> b(128, 0);
    const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(ident, ident + sizeof(ident), b.begin());
    put(b, 0x28, 64, 8);
    put(b, 0x3A, 64, 2);
    put(b, 64 + 0x20, (size - 64) / 64, 8);
    return writeSparse(file, b, size);
}

// The largest table that is still read: 65535 headers, all but two zero; section 1 is a name
// table of `namesSize` bytes and every zero header names the text at `nameAt` in it.
bool widestElf(const std::string& file, std::uint64_t namesSize, std::uint64_t nameAt) {
    const std::size_t count = 65535, table = 128;
    std::vector<unsigned char> b(table + count * 64, 0);
    const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(ident, ident + sizeof(ident), b.begin());
    put(b, 0x28, table, 8);
    put(b, 0x3A, 64, 2);
    put(b, 0x3C, count, 2);
    put(b, 0x3E, 1, 2);
    put(b, table + 64 + 0x18, b.size(), 8); // the names follow the table
    put(b, table + 64 + 0x20, namesSize, 8);
    for (std::size_t i = 2; i < count; ++i)
        put(b, table + i * 64, nameAt, 4);
    return writeSparse(file, b, b.size() + namesSize);
}

// 65535 sections that all miss the resource address, and a type directory of 65535 + 65535
// entries without RT_VERSION: every lookup walks the longest tables the counts allow.
bool longTablesPe(const std::string& file) {
    const std::size_t sections = 0x58 + 224, rsrc = sections + 65535 * 40;
    std::vector<unsigned char> b(rsrc + 16 + 131070 * 8, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put(b, 0x3C, 0x40, 4);
    put(b, 0x40, 0x4550, 4);
    put(b, 0x46, 65535, 2);
    put(b, 0x54, 224, 2);
    put(b, 0x58, 0x10B, 2);
    put(b, 0x58 + 92, 16, 4);
    put(b, 0x58 + 96 + 16, 0x100000, 4);
    for (std::size_t i = 0; i < 65535; ++i) {
        const std::size_t at = sections + i * 40;
        const bool last = i == 65534; // only the last section holds the resources
        put(b, at + 12, last ? 0x100000 : 0x1000 + i, 4);
        put(b, at + 16, last ? b.size() - rsrc : 1, 4);
        put(b, at + 20, last ? rsrc : 0, 4);
    }
    put(b, rsrc + 12, 65535, 2);
    put(b, rsrc + 14, 65535, 2);
    return writeSparse(file, b, b.size());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::string only = argc > 2 ? argv[2] : "";
    char folder[] = "/tmp/zrtversionbench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string dir = folder;
    const struct {
        const char* what;
        std::string file;
        bool made;
    } files[] = {
        {"ELF, 64 MiB, 1 Mi zero section headers", dir + "/elf64m",
         zeroSectionElf(dir + "/elf64m", 64ull << 20)},
        {"ELF, 4 GiB sparse, 64 Mi zero section headers", dir + "/elf4g",
         zeroSectionElf(dir + "/elf4g", 4ull << 30)},
        {"ELF, 65535 section headers, names in the first MiB", dir + "/elfnear",
         widestElf(dir + "/elfnear", 4096, 100)},
        {"ELF, 65535 section headers, names past the first MiB of 1 GiB", dir + "/elffar",
         widestElf(dir + "/elffar", 1ull << 30, 2u << 20)},
        {"PE, 65535 sections, 131070 directory entries", dir + "/pe", longTablesPe(dir + "/pe")},
    };
    for (const auto& f : files) {
        if (std::string(f.what).find(only) == std::string::npos) {
            ::unlink(f.file.c_str());
            continue;
        }
        if (!f.made) {
            std::printf("%s: cannot be made here\n", f.what);
            continue;
        }
        std::vector<double> seconds;
        for (int i = 0; i < rounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const std::string value = GetVersionStr(f.file, "FileVersion", "<none>");
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (value != "<none>")
                std::printf("  unexpected value %s\n", value.c_str());
        }
        std::sort(seconds.begin(), seconds.end());
        std::printf("%s: median %.3f ms of %d\n", f.what, seconds[seconds.size() / 2] * 1e3,
                    rounds);
        ::unlink(f.file.c_str());
    }
    ::rmdir(folder);
    return 0;
}
