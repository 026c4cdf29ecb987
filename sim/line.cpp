/*
 * Opens the simulator's side of the serial line, either a new pseudo-terminal or an existing
 * device, and sets it to raw 19200-baud 8N1. Line keeps the descriptor and the path that a master
 * program should open, and close releases every descriptor it holds. Links makes symbolic links to
 * that path and records each one it made. On removal it deletes only those that still read back as
 * the recorded target. The anonymous helpers build error text from errno, set terminal attributes
 * and create missing folders.
 */
#include "sim/line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "link/portmap.h"

namespace zsim {
namespace {

std::string SystemError(const std::string& what) {
    // strerror reads errno, so this must run before any other call that may change it.
    return what + ": " + std::strerror(errno);
}

void MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return; // not a terminal: nothing to set
    cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, so the line works without a carrier; CREAD turns the
    // receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // Clearing these leaves one stop bit, no parity and no hardware flow control; cfmakeraw has
    // already chosen 8 data bits, so the result is 8N1.
    tio.c_cflag &= static_cast<tcflag_t>(~(CSTOPB | PARENB | CRTSCTS));
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    // With O_NONBLOCK this makes an empty read report EAGAIN instead of a bare 0.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
}

// Creates every missing folder of `path`.
bool MakeFolders(const std::string& path) {
    // Starting at 1 keeps a leading '/' from making an empty prefix; each '/' and the end of the
    // string close one prefix, so "/a/b" creates "/a" and then "/a/b".
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string part = path.substr(0, pos);
            // EEXIST counts as success, so folders that already exist are passed over.
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace

bool Line::openPseudoTerminal(std::string& error) {
    // O_NONBLOCK lets reads and writes return EAGAIN instead of stalling the poll loop.
    m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    // The slave cannot be opened until grantpt and unlockpt have succeeded, so both must come
    // before ptsname and the open below.
    if (grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        error = SystemError("grantpt/unlockpt");
        close();
        return false;
    }
    const char* name = ptsname(m_fd);
    if (name == nullptr) {
        error = SystemError("ptsname");
        close();
        return false;
    }
    m_path = name;
    m_heldSlave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_heldSlave < 0) {
        error = SystemError("open " + m_path);
        close();
        return false;
    }
    // The slave side starts in cooked mode, which would mangle binary frames for a master
    // program that does not set raw mode itself.
    MakeRaw(m_heldSlave);
    MakeRaw(m_fd);
    return true;
}

bool Line::openDevice(const std::string& path, std::string& error) {
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = SystemError("open " + path);
        return false;
    }
    m_path = path;
    MakeRaw(m_fd);
    // Drops bytes that were queued before we opened, so stale input is never framed as a request.
    tcflush(m_fd, TCIOFLUSH);
    return true;
}

// Each descriptor is reset to -1 once it is closed, so a second call, such as the one from the
// destructor, does nothing.
void Line::close() {
    if (m_heldSlave >= 0)
        ::close(m_heldSlave);
    if (m_fd >= 0)
        ::close(m_fd);
    m_heldSlave = -1;
    m_fd = -1;
}

std::string Links::PortMapEntry(int com) {
    return zlink::PortMapFolder() + "/" + zlink::PortName(com);
}

bool Links::add(const std::string& linkPath, const std::string& target, std::string& error) {
    const auto slash = linkPath.rfind('/');
    // slash > 0 skips a link directly under "/" and a bare name that has no folder.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(linkPath.substr(0, slash))) {
        error = SystemError("cannot create the folder of " + linkPath);
        return false;
    }
    struct stat st {};
    // lstat, unlike stat, sees a dangling link from an earlier run as a link, so it is replaced
    // instead of making symlink fail.
    if (lstat(linkPath.c_str(), &st) == 0) {
        // A link left behind by an earlier run is replaced; anything else is not ours to touch.
        if (!S_ISLNK(st.st_mode)) {
            error = linkPath + " exists and is not a symbolic link";
            return false;
        }
        ::unlink(linkPath.c_str());
    }
    if (symlink(target.c_str(), linkPath.c_str()) != 0) {
        error = SystemError("symlink " + linkPath);
        return false;
    }
    // Only links that were made successfully are recorded, so remove never unlinks anything it did
    // not create.
    m_links.emplace_back(linkPath, target);
    return true;
}

void Links::remove() {
    for (const auto& [link, target] : m_links) {
        char buffer[4096];
        // readlink does not terminate the buffer, so only the n bytes it reports are compared with
        // the target.
        const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
        if (n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == target)
            ::unlink(link.c_str());
    }
    // Clearing the list makes the destructor's call after an explicit remove a no-op.
    m_links.clear();
}

} // namespace zsim
