#include "utils/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool IsRegularFile(const std::string& nativePath, struct stat& st) {
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFile(const std::string& nativePath, struct stat& st) {
    if (!IsRegularFile(nativePath, st)) {
        errno = EINVAL;
        return -1;
    }
    // Non-blocking only for the open itself: should a pipe have taken the name meanwhile,
    // the open returns at once and the check below refuses it.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}
