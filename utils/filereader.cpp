#include "utils/filereader.h"

#include "utils/regularfile.h"

#include <cerrno>
#include <unistd.h>

FileReader::FileReader(const std::string& path) {
    struct stat st {};
    m_fd = OpenRegularFile(path, st);
    if (m_fd >= 0)
        m_size = static_cast<std::uint64_t>(st.st_size);
}

FileReader::~FileReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileReader::Read(std::uint64_t offset, void* buffer, std::size_t length) const {
    if (m_fd < 0 || !Contains(offset, length))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t got = ::pread(m_fd, out, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // the file shrank under us, or a read error
        out += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}
