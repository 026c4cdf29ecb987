// Files that are not plain files, and files built to be slow: every file helper answers at once.
// Each call runs in a child process with a watchdog, so a call that blocks (a named pipe opened
// for reading waits for a writer; /dev/zero never ends) fails the test instead of hanging it.
// The child may write at most 1 MiB to any file, so a copy that never ends cannot fill the disk.
#include "utils/extfileutils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string Default = "<default>";

// What `call` printed in a child process; `finished` is false when the child was still busy
// after `seconds` (it is then killed) or did not exit normally.
struct Bounded {
    bool finished = false;
    std::string output;
};

Bounded runBounded(const std::function<std::string()>& call, int seconds = 5) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit oneMiB = {1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &oneMiB);
        const std::string out = call();
        const ssize_t put = ::write(fds[1], out.data(), out.size());
        ::_exit(put == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    Bounded result;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    bool eof = false;
    while (!eof) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long left = seconds * 1000L - ((now.tv_sec - start.tv_sec) * 1000L +
                                             (now.tv_nsec - start.tv_nsec) / 1000000L);
        if (left <= 0)
            break;
        pollfd p = {fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = ::read(fds[0], buffer, sizeof(buffer));
        if (got > 0)
            result.output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            eof = true;
    }
    ::close(fds[0]);
    if (!eof)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.finished = eof && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The kind of a directory entry itself (links not followed), to see that it was left alone.
mode_t kindOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class HostileFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zrthostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        ASSERT_EQ(::symlink(path("fifo").c_str(), path("link-to-fifo").c_str()), 0);
        ASSERT_EQ(::symlink("/dev/null", path("link-to-null").c_str()), 0);
        ASSERT_EQ(::symlink("/dev/zero", path("link-to-zero").c_str()), 0);
        ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
        ASSERT_EQ(::symlink(path("loop").c_str(), path("loop").c_str()), 0);
        ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_socket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = path("socket");
        ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(m_socket, 1), 0);
        std::ofstream(path("plain"), std::ios::binary) << "plain content";
    }
    void TearDown() override {
        if (m_socket >= 0)
            ::close(m_socket);
        ::nftw(
            m_dir.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    // A sparse ELF file of `size` bytes whose section count comes from section 0 and covers
    // the whole file: every other section header is all zeros. False when the file system
    // cannot hold a file of that size.
    bool makeZeroSectionElf(const std::string& file, std::uint64_t size) const {
        unsigned char header[128] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
        auto put = [&](std::size_t at, std::uint64_t value, std::size_t width) {
            for (std::size_t i = 0; i < width; ++i)
                header[at + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        put(0x28, 64, 8); // section headers right after the file header
        put(0x3A, 64, 2); // 64 bytes each; count 0 and name table 0: see section 0
        put(64 + 0x20, (size - 64) / 64, 8);
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                        ::pwrite(fd, header, sizeof(header), 0) == sizeof(header);
        ::close(fd);
        return ok;
    }

    std::string m_dir;
    int m_socket = -1;
};

TEST_F(HostileFiles, VersionFunctionsGiveTheDefaultAtOnce) {
    ASSERT_TRUE(makeZeroSectionElf(path("million-sections"), 64ull << 20));
    const bool huge = makeZeroSectionElf(path("huge-sparse"), 64ull << 30);
    struct Case {
        const char* what;
        std::string file;
    };
    std::vector<Case> cases = {
        {"named pipe", path("fifo")},
        {"link to a named pipe", path("link-to-fifo")},
        {"character device /dev/null", "/dev/null"},
        {"character device /dev/zero", "/dev/zero"},
        {"directory", path("folder")},
        {"socket", path("socket")},
        {"dangling link", path("dangling")},
        {"looping link", path("loop")},
        {"a million all-zero section headers", path("million-sections")},
    };
    if (huge) // where the file system can hold it
        cases.push_back({"64 GiB sparse file of section headers", path("huge-sparse")});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bounded r = runBounded([&] {
            VS_FIXEDFILEINFO info;
            std::memset(&info, 0x5A, sizeof(info));
            const bool filled = GetVersionInfo(c.file, info);
            const bool untouched = info.dwSignature == 0x5A5A5A5Au;
            return GetVersionStr(c.file, "FileVersion", Default) + (filled ? " filled" : "") +
                   (untouched ? "" : " touched");
        });
        EXPECT_TRUE(r.finished) << "did not answer within 5 s";
        EXPECT_EQ(r.output, Default);
    }
}

TEST_F(HostileFiles, FileUtilitiesFailAtOnce) {
    // Entries that must not be opened, copied, moved or replaced like files. Devices are
    // reached through links in the test folder, so that nothing can ever move /dev/null.
    const char* const entries[] = {"fifo", "link-to-fifo", "link-to-null", "link-to-zero",
                                   "socket"};
    for (const char* name : entries) {
        SCOPED_TRACE(name);
        const std::string entry = path(name);
        const mode_t kind = kindOf(entry);
        const Bounded r = runBounded([&] {
            std::string out;
            out += CreateFileCopy(entry, path("copy")) ? "copied-from " : "";
            out += CreateFileCopy(path("plain"), entry) ? "copied-onto " : "";
            out += CreateBakFile(entry) ? "moved " : "";
            out += "size " + std::to_string(FileSize(entry));
            out += " wildcard " + std::to_string(FileSize(m_dir + "/" + name + "*"));
            out += GetTemporaryFileNameEx("", "zrt", entry).empty() ? "" : " temporary";
            return out;
        });
        EXPECT_TRUE(r.finished) << "did not answer within 5 s";
        EXPECT_EQ(r.output, "size 0 wildcard 0");
        EXPECT_EQ(kindOf(entry), kind) << "the entry was replaced or moved";
        EXPECT_EQ(kindOf(path("copy")), 0u) << "a copy was left behind";
        ::unlink(path("copy").c_str());
    }
    // Devices named directly as the source of a copy.
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(device);
        const Bounded r = runBounded([&] {
            return std::string(CreateFileCopy(device, path("copy")) ? "copied" : "failed");
        });
        EXPECT_TRUE(r.finished) << "did not answer within 5 s";
        EXPECT_EQ(r.output, "failed");
        EXPECT_EQ(kindOf(path("copy")), 0u) << "a copy was left behind";
        ::unlink(path("copy").c_str());
    }
}

} // namespace
