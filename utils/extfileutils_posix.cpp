#include "utils/extfileutils.h"

#include "utils/pathtext.h"
#include "utils/regularfile.h"
#include "utils/versionblock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <glob.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace pathtext;

namespace {

// The path as the system takes it: every backslash becomes a slash.
std::string nativePath(const std::string& path) {
    std::string result(path);
    if (SlashSeparates)
        for (char& c : result)
            if (c == '\\')
                c = '/';
    return result;
}

bool fileExists(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(fd, data, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

// Copies the contents, the permission bits and the modification time. A copy that fails
// half-way is removed, so the destination never holds a truncated file. Only a regular file is
// read, and only a regular file is written: the destination is opened without waiting, and
// whatever else may have taken its name meanwhile (a pipe, a device) is left alone.
bool copyFile(const std::string& from, const std::string& to) {
    struct stat st {};
    const int in = OpenRegularFile(from, st);
    if (in < 0)
        return false;
    const int out =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    struct stat written {};
    if (out < 0 || ::fstat(out, &written) != 0 || !S_ISREG(written.st_mode)) {
        if (out >= 0)
            ::close(out);
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
    }
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

std::string hexUpper(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%X", value);
    return text;
}

} // namespace

bool ForceDirectories2(const std::string& directory) {
    if (directory.empty()) {
        errno = ENOENT;
        return false;
    }
    const pathtext::FolderStep step = pathtext::folderStep(directory);
    if (step.present)
        return true;
    const std::string& d = step.folder;
    const std::string& parent = step.parent;

    const std::string native = nativePath(d);
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
    } else if (errno == EACCES) {
        return true; // a directory that cannot be inspected is taken as present
    }
    // A name without a folder part is created in the current directory.
    if (!parent.empty() && !ForceDirectories2(parent))
        return false;
    if (::mkdir(native.c_str(), 0777) == 0)
        return true;
    // Someone else may have created it in the meantime.
    const int error = errno;
    if (error == EEXIST && isDirectory(native))
        return true;
    errno = error;
    return false;
}

std::int64_t FileSize(const std::string& fileName) {
    // Only * and ? are wildcards; brackets are taken literally.
    std::string pattern;
    for (char c : nativePath(fileName)) {
        if (c == '[' || c == ']')
            pattern += '\\';
        pattern += c;
    }
    int flags = 0;
#ifdef GLOB_PERIOD
    flags |= GLOB_PERIOD; // hidden files match wildcards too
#endif
    glob_t found{};
    std::int64_t size = 0;
    if (::glob(pattern.c_str(), flags, nullptr, &found) == 0 && found.gl_pathc > 0) {
        struct stat st {};
        if (IsRegularFile(found.gl_pathv[0], st))
            size = static_cast<std::int64_t>(st.st_size);
    }
    ::globfree(&found);
    return size;
}

bool CreateBakFile(const std::string& fileName) {
    const std::string native = nativePath(fileName);
    struct stat st {};
    if (!fileExists(native))
        return true;
    if (!IsRegularFile(native, st))
        return false; // a pipe, a device or a socket is not a file to back up
    const std::string backup = nativePath(MakeBakName(fileName));
    if (fileExists(backup) && (!IsRegularFile(backup, st) || ::unlink(backup.c_str()) != 0))
        return false;
    return ::rename(native.c_str(), backup.c_str()) == 0;
}

bool CreateFileCopy(const std::string& source, const std::string& destination) {
    const std::string from = nativePath(source);
    const std::string to = nativePath(destination);
    struct stat sourceStat {};
    struct stat destinationStat {};
    const bool sourceExists =
        ::stat(from.c_str(), &sourceStat) == 0 && !S_ISDIR(sourceStat.st_mode);
    const bool destinationExists =
        ::stat(to.c_str(), &destinationStat) == 0 && !S_ISDIR(destinationStat.st_mode);
    // A pipe, a device or a socket can be neither copied nor replaced by a copy.
    if ((sourceExists && !S_ISREG(sourceStat.st_mode)) ||
        (destinationExists && !S_ISREG(destinationStat.st_mode)))
        return false;
    // Deleting the destination first would destroy a source that is the same file.
    if (sourceExists && destinationExists && sourceStat.st_dev == destinationStat.st_dev &&
        sourceStat.st_ino == destinationStat.st_ino)
        return true;
    if (destinationExists && ::unlink(to.c_str()) != 0)
        return false;
    if (sourceExists)
        return copyFile(from, to);
    return true;
}

std::string GetTemporaryFileNameEx(const std::string& /*ignored*/, const std::string& prefix,
                                   const std::string& directory) {
    std::string folder = nativePath(directory);
    if (!folder.empty() && !isSeparator(folder.back()))
        folder += '/';

    std::string pattern = folder + prefix.substr(0, 3) + "XXXXXX.tmp";
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd >= 0) {
        ::close(fd);
        return pattern;
    }

    // Fallback with the whole prefix: a bounded number of tries, each name created
    // exclusively, so no other process can take it between the choice and the use.
    std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    std::uniform_int_distribution<unsigned> number(0, 65534);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = folder + prefix + hexUpper(number(random)) + ".tmp";
        const int created = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (created >= 0) {
            ::close(created);
            return name;
        }
        if (errno != EEXIST)
            break; // the folder cannot take a new file at all
    }
    return std::string();
}

std::string GetVersionStr(const std::string& fileName, const std::string& key,
                          const std::string& defaultValue) {
    const auto block =
        versionblock::ReadFromFile(fileName.empty() ? "/proc/self/exe" : nativePath(fileName));
    if (!block)
        return defaultValue;
    const auto value = versionblock::FindString(block->data(), block->size(), key);
    return value ? *value : defaultValue;
}

bool GetVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info) {
    const auto block =
        versionblock::ReadFromFile(fileName.empty() ? "/proc/self/exe" : nativePath(fileName));
    return block && versionblock::FindFixedInfo(block->data(), block->size(), info);
}
