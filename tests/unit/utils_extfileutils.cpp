/*
 * Exercises the path and file helpers in two groups. The pure string functions (name validation,
 * path shortening, name extraction, server and command-line splitting, backup names) are driven by
 * case tables. The file-system functions run inside the FileSystem fixture, which gives each test
 * a fresh folder under /tmp and deletes it afterwards. Paths mix '\\' and '/' because the helpers
 * accept both as separators here, as cases like m_dir + "\\data.bin" show.
 */
#include "utils/extfileutils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty or whitespace-only names fail, as does any name holding one of the rejected characters
// listed. Inner and outer spaces, apostrophes and parentheses pass.
TEST(ExtFileUtils, ValidateFileName) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"", false},      {"   ", false},       {" \t\r\n", false}, {"a b.txt", true},
        {"a+b", false},   {"report.txt", true}, {" x ", true},      {"a\\b", false},
        {"a/b", false},   {"[a", false},        {"a]", false},      {"C:", false},
        {"a|b", false},   {"<a", false},        {"a>", false},      {"a=b", false},
        {"a;b", false},   {"a,b", false},       {"a?", false},      {"*", false},
        {"\"a\"", false}, {"a'b(1)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValidateFileName(c.name), c.valid);
    }
}

// Middle folders give way to "..." while the root prefix (drive, "\\\\server\\" or "/") and the
// file name stay. For example, the 34-character path fits 34 unchanged, while at 30 it drops "Some
// Dir" to give 29 characters. When even the shortest form is too long, only the bare file name is
// returned, as with a limit of 10 or INT_MIN.
TEST(ExtFileUtils, CompressFilePath) {
    const struct {
        std::string path;
        int max;
        std::string result;
    } cases[] = {
        {"C:\\Program Files\\Some Dir\\file.txt", 20, "C:\\...\\file.txt"},
        {"\\\\srv\\share\\dir\\sub\\file.txt", 20, "\\\\srv\\...\\file.txt"},
        {"C:\\dir\\averyverylongname.txt", 10, "averyverylongname.txt"},
        {"C:\\Program Files\\Some Dir\\file.txt", 34, "C:\\Program Files\\Some Dir\\file.txt"},
        {"C:\\Program Files\\Some Dir\\file.txt", 30, "C:\\Program Files\\...\\file.txt"},
        {"averyveryveryverylongname.txt", 5, "averyveryveryverylongname.txt"},
        {"\\\\srv\\file.txt", 5, "\\\\srv\\file.txt"}, // nothing between prefix and name
        {"\\\\serveronly", 3, "\\\\serveronly"},       // no "\" ends the server name
        {"C:\\a\\b\\c.txt", -2147483647 - 1, "c.txt"},
        {"/home/user/docs/file.txt", 20, "/home/.../file.txt"},
        {"/home/user/docs/file.txt", 15, "/.../file.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " / " + std::to_string(c.max));
        EXPECT_EQ(CompressFilePath(c.path, c.max), c.result);
    }
}

// The name starts after the last '\\', '/' or drive colon. Without keep, only the last extension
// goes: "b.tar.gz" gives "b.tar", ".profile" gives "", and a dot in a folder name is not an
// extension.
TEST(ExtFileUtils, ExtractFileNameEx) {
    const struct {
        std::string path;
        bool keep;
        std::string name;
    } cases[] = {
        {"C:\\a\\b.tar.gz", false, "b.tar"}, {"C:\\a\\b.tar.gz", true, "b.tar.gz"},
        {"C:file.txt", true, "file.txt"},    {".profile", false, ""},
        {"dir.d\\noext", false, "noext"},    {"dir\\", true, ""},
        {"/usr/lib/x.so", false, "x"},       {"plain", false, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFileNameEx(c.path, c.keep), c.name);
    }
}

// A leading "\\\\" or a "name:" before the path marks a server. A drive letter counts as local
// only when followed by '\\', so "C:data" gives server "C". A digit before the colon is a server
// too. Surrounding spaces are trimmed first.
TEST(ExtFileUtils, SplitServerPath) {
    const struct {
        std::string path, server, local;
    } cases[] = {
        {"C:\\data", "", "C:\\data"},
        {"\\\\srv\\share\\x", "srv", "share\\x"},
        {"host:C:\\x", "host", "C:\\x"},
        {"dir\\file", "", "dir\\file"},
        {"  \\\\srv  ", "srv", ""},
        {"C:", "", "C:"},
        {"x", "", "x"},
        {"", "", ""},
        {"1:\\a", "1", "\\a"},
        {"C:data", "C", "data"}, // a drive without "\" is not local
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starting both outputs as "stale" proves the call assigns them even when the result is
        // empty.
        std::string server = "stale", local = "stale";
        SplitServerPath(c.path, server, local);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(local, c.local);
        // ExtractServerName falls back to its default only when no server is found;
        // RemoveServerName must return the same local part as the split.
        EXPECT_EQ(ExtractServerName(c.path, "default"), c.server.empty() ? "default" : c.server);
        EXPECT_EQ(RemoveServerName(c.path), c.local);
    }
}

// A quoted program may contain spaces and loses its quotes. An unclosed quote makes the whole line
// the program. When a space follows the program, both parts are trimmed, but a line with no
// separating space comes back untouched.
TEST(ExtFileUtils, SplitCmdLine) {
    const struct {
        std::string line, program, parameters;
    } cases[] = {
        {"  prog  a b  ", "prog", "a b"},
        {"\"C:\\Program Files\\x.exe\"  -q ", "C:\\Program Files\\x.exe", "-q"},
        {"\"C:\\no close", "\"C:\\no close", ""},
        {"  prog", "  prog", ""}, // no delimiter: the argument itself, untrimmed
        {"", "", ""},
        {" \t ", "", ""},
        {"\"\"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string parameters = "stale";
        EXPECT_EQ(SplitCmdLine(c.line, parameters), c.program);
        EXPECT_EQ(parameters, c.parameters);
        EXPECT_EQ(SplitCmdLine(c.line), c.program);
    }
}

// The backup name puts '~' before the extension, or adds ".~" when there is none or only a
// trailing dot. Dots in folder names are ignored. A long extension keeps only its first 255
// characters after the '~', so 300 'e's become 255.
TEST(ExtFileUtils, MakeBakName) {
    const std::string longExtension(300, 'e');
    const struct {
        std::string name, backup;
    } cases[] = {
        {"report.txt", "report.~txt"},
        {"file", "file.~"},
        {"file.", "file.~"},
        {"dir.d\\file", "dir.d\\file.~"},
        {"dir.d/file", "dir.d/file.~"},
        {"C:file", "C:file.~"},
        {"a.b.c", "a.b.~c"},
        {"x." + longExtension, "x.~" + longExtension.substr(0, 255)},
    };
    for (const auto& c : cases) {
        // The trace is cut to 20 characters so the 300-character case stays readable.
        SCOPED_TRACE(c.name.substr(0, 20));
        EXPECT_EQ(MakeBakName(c.name), c.backup);
    }
}

// A fresh folder per test, removed with everything in it afterwards.
class FileSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so pattern then holds the created folder's path.
        char pattern[] = "/tmp/zrtutils-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // FTW_DEPTH visits a folder's contents before the folder itself, so remove() finds each folder
    // empty. FTW_PHYS keeps links from being followed out of the test folder.
    void TearDown() override {
        ::nftw(
            m_dir.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    static void write(const std::string& file, const std::string& content) {
        // The temporary stream is flushed and closed at the end of the statement, so the content
        // is on disk before the next call.
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // F_OK tests existence only, for files and folders alike.
    static bool exists(const std::string& file) { return ::access(file.c_str(), F_OK) == 0; }
    static bool isDir(const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    std::string m_dir;
};

TEST_F(FileSystem, ForceDirectories2CreatesEveryMissingParent) {
    EXPECT_TRUE(ForceDirectories2(path("a/b/c")));
    EXPECT_TRUE(isDir(path("a/b/c")));
    // An existing folder with a trailing separator still counts as success.
    EXPECT_TRUE(ForceDirectories2(path("a/b/c/"))); // already there
    // Backslashes separate folders too.
    EXPECT_TRUE(ForceDirectories2(m_dir + "\\x\\y\\"));
    EXPECT_TRUE(isDir(path("x/y")));
    // A file in the way is a failure, not a success.
    write(path("file"), "x");
    // A regular file where a folder is needed makes the call fail, whether it sits in the middle
    // of the path or at its end.
    EXPECT_FALSE(ForceDirectories2(path("file/sub")));
    EXPECT_FALSE(ForceDirectories2(path("file")));
}

TEST_F(FileSystem, ForceDirectories2ShortNames) {
    errno = 0;
    // An empty name fails and sets errno to ENOENT.
    EXPECT_FALSE(ForceDirectories2(""));
    EXPECT_EQ(errno, ENOENT);

    // The working folder is changed so the relative names land in the test folder. Results are
    // kept in variables and checked only after the original folder is restored.
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    const bool drive = ForceDirectories2("C:\\");
    const bool bareDrive = ForceDirectories2("C:");
    // "C:\\" and "C:" are treated as drive roots: they succeed without creating a folder named
    // "C:" here.
    const bool driveLeftAlone = !exists("C:");
    // A short relative name is really created, not just reported as present.
    const bool shortName = ForceDirectories2("ab");
    const bool shortNameMade = isDir("ab");
    const bool oneLetter = ForceDirectories2("q\\");
    const bool oneLetterMade = isDir("q");
    EXPECT_EQ(::chdir(previous), 0);
    std::free(previous);

    EXPECT_TRUE(drive);
    EXPECT_TRUE(bareDrive);
    EXPECT_TRUE(driveLeftAlone);
    EXPECT_TRUE(shortName);
    EXPECT_TRUE(shortNameMade);
    EXPECT_TRUE(oneLetter);
    EXPECT_TRUE(oneLetterMade);
}

// FileSize takes the first wildcard match. Brackets are matched literally, as "x[1].txt" shows. No
// match or a folder gives 0.
TEST_F(FileSystem, FileSizeOfTheFirstMatch) {
    write(path("data.bin"), std::string(1234, 'x'));
    write(path("x[1].txt"), "12345");
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    // Beyond 32 bits: a sparse file.
    const int fd = ::open(path("huge.img").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file with a hole, so no 5 GiB are written; the size check is skipped
    // if the file system refuses.
    const bool sparse = ::ftruncate(fd, 5LL * 1024 * 1024 * 1024 + 7) == 0;
    ::close(fd);

    EXPECT_EQ(FileSize(path("data.bin")), 1234);
    EXPECT_EQ(FileSize(m_dir + "\\data.bin"), 1234);
    EXPECT_EQ(FileSize(path("da*.b?n")), 1234);
    EXPECT_EQ(FileSize(path("x[1].txt")), 5);
    EXPECT_EQ(FileSize(path("nothing*")), 0);
    EXPECT_EQ(FileSize(path("folder")), 0);
    if (sparse) {
        EXPECT_EQ(FileSize(path("huge.img")), 5LL * 1024 * 1024 * 1024 + 7);
    }
}

TEST_F(FileSystem, CreateBakFileMovesTheFile) {
    // A missing file counts as success and leaves no backup behind.
    EXPECT_TRUE(CreateBakFile(path("missing.txt")));
    EXPECT_FALSE(exists(path("missing.~txt")));

    write(path("report.txt"), "new");
    write(path("report.~txt"), "old backup");
    // An existing backup is replaced: the file itself moves to the backup name, so "report.txt" is
    // gone and "report.~txt" holds "new".
    EXPECT_TRUE(CreateBakFile(m_dir + "\\report.txt"));
    EXPECT_FALSE(exists(path("report.txt")));
    EXPECT_EQ(read(path("report.~txt")), "new");

    write(path("noext"), "n");
    EXPECT_TRUE(CreateBakFile(path("noext")));
    EXPECT_EQ(read(path("noext.~")), "n");
}

TEST_F(FileSystem, CreateFileCopy) {
    write(path("src"), "payload");
    ASSERT_EQ(::chmod(path("src").c_str(), 0640), 0);
    write(path("dst"), "previous content that is longer");
    // The destination is truncated, so its longer old content disappears; its permission bits
    // follow the source (0640).
    EXPECT_TRUE(CreateFileCopy(path("src"), path("dst")));
    EXPECT_EQ(read(path("dst")), "payload");
    struct stat st {};
    ASSERT_EQ(::stat(path("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A missing source deletes the destination and still succeeds.
    EXPECT_TRUE(CreateFileCopy(path("nosuch"), path("dst")));
    EXPECT_FALSE(exists(path("dst")));

    // Copying a file onto itself keeps it.
    EXPECT_TRUE(CreateFileCopy(path("src"), m_dir + "\\src"));
    EXPECT_EQ(read(path("src")), "payload");

    // A destination that cannot be written fails.
    EXPECT_FALSE(CreateFileCopy(path("src"), path("no/such/folder/dst")));
}

TEST_F(FileSystem, GetTemporaryFileNameExCreatesUniqueFiles) {
    const std::string first = GetTemporaryFileNameEx("ignored", "zrtabc", m_dir);
    const std::string second = GetTemporaryFileNameEx("", "zrtabc", m_dir + "/");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.rfind(m_dir + "/zrt", 0), 0u);
        // For example, m_dir + "/" + "zrt" + six unique characters + ".tmp". The prefix "zrtabc"
        // is cut to three characters, and a trailing '/' on the folder is not doubled.
        EXPECT_EQ(name.size(), m_dir.size() + 1 + 3 + 6 + 4); // prefix cut to "zrt"
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        // Each name is created as an empty file, which is what keeps the second call from
        // returning the first name again.
        EXPECT_TRUE(exists(name));
        EXPECT_EQ(FileSize(name), 0);
    }
    // A folder that cannot take a file gives no name at all.
    EXPECT_EQ(GetTemporaryFileNameEx("", "zrt", path("missing")), "");
}

} // namespace
