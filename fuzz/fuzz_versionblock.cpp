// Fuzzes the version reader. The first byte chooses what the rest is: a bare version block
// (queried for a string and for the fixed part), or a whole file (ELF or PE) that is written
// to an in-memory file and read the way GetVersionStr reads a program.
#include "versionblock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (fd < 0)
            return 0;
        if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
            const auto block = versionblock::ReadFromFile("/proc/self/fd/" + std::to_string(fd));
            if (block) {
                versionblock::FindString(block->data(), block->size(), "FileVersion");
                VS_FIXEDFILEINFO info;
                versionblock::FindFixedInfo(block->data(), block->size(), info);
            }
        }
        ::close(fd);
    } else {
        // Query keys of various shapes, the empty one and nested paths included.
        static const char* const kKeys[] = {"FileVersion", "", "a\\b", "CompanyName"};
        versionblock::FindString(data, size, kKeys[(mode >> 1) % 4]);
        VS_FIXEDFILEINFO info;
        versionblock::FindFixedInfo(data, size, info);
    }
    return 0;
}
