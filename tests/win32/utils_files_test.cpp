// The file functions of zrtutils on Windows, on real files reached by drive-letter paths, and
// the text rules as they read Windows paths ("/" is no separator there).
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "utils/extfileutils.h"

namespace {

// A fresh folder under the user's temporary folder ("C:\...\Temp\zrt-<n>"), removed with
// everything in it afterwards.
class WinFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH + 1] = {};
        ASSERT_NE(GetTempPathA(sizeof(temp), temp), 0u);
        ASSERT_TRUE(temp[1] == ':') << temp; // a drive-letter path
        m_dir = std::string(temp) + "zrt-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++s_count);
        ASSERT_TRUE(CreateDirectoryA(m_dir.c_str(), nullptr)) << m_dir;
    }
    void TearDown() override { removeTree(m_dir); }

    static void removeTree(const std::string& dir) {
        WIN32_FIND_DATAA found{};
        const HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..")
                    continue;
                const std::string full = dir + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else
                    DeleteFileA(full.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(dir.c_str());
    }

    std::string path(const std::string& name) const { return m_dir + "\\" + name; }
    static void write(const std::string& file, const std::string& content) {
        std::ofstream(file, std::ios::binary) << content;
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    static DWORD attributes(const std::string& file) { return GetFileAttributesA(file.c_str()); }
    static bool exists(const std::string& file) {
        return attributes(file) != INVALID_FILE_ATTRIBUTES;
    }
    static bool isDir(const std::string& file) {
        const DWORD a = attributes(file);
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string m_dir;
    static inline int s_count = 0;
};

TEST_F(WinFiles, ForceDirectories2CreatesEveryMissingParent) {
    EXPECT_TRUE(ForceDirectories2(path("a\\b\\c")));
    EXPECT_TRUE(isDir(path("a\\b\\c")));
    EXPECT_TRUE(ForceDirectories2(path("a\\b\\c\\"))); // already there
    // A file in the way is a failure, not a success.
    write(path("file"), "x");
    EXPECT_FALSE(ForceDirectories2(path("file\\sub")));
    EXPECT_FALSE(ForceDirectories2(path("file")));
}

TEST_F(WinFiles, ForceDirectories2DrivesAndTheEmptyName) {
    SetLastError(0);
    EXPECT_FALSE(ForceDirectories2(""));
    EXPECT_EQ(GetLastError(), 123u); // ERROR_INVALID_NAME

    for (const char* drive : {"C:\\", "C:", "Z:\\"}) {
        SCOPED_TRACE(drive);
        EXPECT_TRUE(ForceDirectories2(drive));
    }

    // A short relative name is created in the current folder.
    char previous[MAX_PATH + 1] = {};
    ASSERT_NE(GetCurrentDirectoryA(sizeof(previous), previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(m_dir.c_str()));
    const bool shortName = ForceDirectories2("ab");
    const bool oneLetter = ForceDirectories2("q\\");
    ASSERT_TRUE(SetCurrentDirectoryA(previous));
    EXPECT_TRUE(shortName);
    EXPECT_TRUE(isDir(path("ab")));
    EXPECT_TRUE(oneLetter);
    EXPECT_TRUE(isDir(path("q")));
}

TEST_F(WinFiles, FileSizeOfTheFirstMatch) {
    write(path("data.bin"), std::string(1234, 'x'));
    write(path("x[1].txt"), "12345");
    ASSERT_TRUE(CreateDirectoryA(path("folder").c_str(), nullptr));

    const struct {
        std::string name;
        std::int64_t size;
    } cases[] = {
        {path("data.bin"), 1234}, {path("da*.b?n"), 1234}, {path("x[1].txt"), 5},
        {path("nothing*"), 0},    {path("folder"), 0},     {"C:\\no\\such\\file", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileSize(c.name), c.size);
    }

    // Beyond 32 bits: the high half of the size counts.
    const std::string huge = path("huge.img");
    const HANDLE h = CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = 5LL * 1024 * 1024 * 1024 + 7;
    const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    if (sized) {
        EXPECT_EQ(FileSize(huge), 5LL * 1024 * 1024 * 1024 + 7);
    }
}

TEST_F(WinFiles, CreateBakFileMovesTheFile) {
    EXPECT_TRUE(CreateBakFile(path("missing.txt")));
    EXPECT_FALSE(exists(path("missing.~txt")));

    write(path("report.txt"), "new");
    write(path("report.~txt"), "old backup");
    EXPECT_TRUE(CreateBakFile(path("report.txt")));
    EXPECT_FALSE(exists(path("report.txt")));
    EXPECT_EQ(read(path("report.~txt")), "new");

    write(path("noext"), "n");
    EXPECT_TRUE(CreateBakFile(path("noext")));
    EXPECT_EQ(read(path("noext.~")), "n");

    // A backup that cannot be deleted (read-only) stops the move.
    write(path("locked.txt"), "keep");
    write(path("locked.~txt"), "old");
    ASSERT_TRUE(SetFileAttributesA(path("locked.~txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CreateBakFile(path("locked.txt")));
    EXPECT_EQ(read(path("locked.txt")), "keep");
    SetFileAttributesA(path("locked.~txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WinFiles, CreateFileCopyKeepsContentAndTimes) {
    write(path("src"), "payload");
    // An old modification time, which the copy keeps.
    const HANDLE h = CreateFileA(path("src").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SYSTEMTIME old{};
    old.wYear = 2011;
    old.wMonth = 3;
    old.wDay = 14;
    old.wHour = 9;
    FILETIME oldTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&old, &oldTime));
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &oldTime));
    CloseHandle(h);

    write(path("dst"), "previous content that is longer");
    EXPECT_TRUE(CreateFileCopy(path("src"), path("dst")));
    EXPECT_EQ(read(path("dst")), "payload");
    WIN32_FILE_ATTRIBUTE_DATA copied{};
    ASSERT_TRUE(GetFileAttributesExA(path("dst").c_str(), GetFileExInfoStandard, &copied));
    EXPECT_EQ(CompareFileTime(&copied.ftLastWriteTime, &oldTime), 0);

    // A missing source deletes the destination and still succeeds.
    EXPECT_TRUE(CreateFileCopy(path("nosuch"), path("dst")));
    EXPECT_FALSE(exists(path("dst")));

    // Copying a file onto itself, under another spelling of its name, keeps it.
    EXPECT_TRUE(CreateFileCopy(path("src"), m_dir + "\\.\\SRC"));
    EXPECT_EQ(read(path("src")), "payload");

    // A destination that cannot be written fails; one that cannot be deleted as well.
    EXPECT_FALSE(CreateFileCopy(path("src"), path("no\\such\\folder\\dst")));
    write(path("ro"), "read-only");
    ASSERT_TRUE(SetFileAttributesA(path("ro").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CreateFileCopy(path("src"), path("ro")));
    EXPECT_EQ(read(path("ro")), "read-only");
    SetFileAttributesA(path("ro").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WinFiles, GetTemporaryFileNameExUsesTheSystemNames) {
    const std::string first = GetTemporaryFileNameEx("ignored", "zrtabc", m_dir);
    const std::string second = GetTemporaryFileNameEx("", "zrtabc", m_dir);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        SCOPED_TRACE(name);
        // "<folder>\zrt<hex>.TMP": the system keeps three characters of the prefix.
        EXPECT_EQ(name.rfind(m_dir + "\\zrt", 0), 0u);
        EXPECT_EQ(name.find("abc"), std::string::npos);
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str() + name.size() - 4,
                                 4, ".tmp", 4),
                  CSTR_EQUAL);
        EXPECT_TRUE(exists(name));
        EXPECT_EQ(FileSize(name), 0);
    }
    // A folder that cannot take a file gives no name at all.
    EXPECT_EQ(GetTemporaryFileNameEx("", "zrt", path("missing")), "");
}

// The text rules on Windows: "\" and ":" end folder and drive parts, "/" does not.
TEST(WinPathText, SlashIsPartOfTheName) {
    EXPECT_EQ(ExtractFileNameEx("C:\\a\\b.tar.gz", false), "b.tar");
    EXPECT_EQ(ExtractFileNameEx("/usr/lib/x.so", false), "/usr/lib/x");
    EXPECT_EQ(MakeBakName("dir.d\\file"), "dir.d\\file.~");
    EXPECT_EQ(MakeBakName("dir.d/file"), "dir.~d/file");
    EXPECT_EQ(CompressFilePath("\\\\srv\\share\\dir\\sub\\file.txt", 20), "\\\\srv\\...\\file.txt");
    EXPECT_EQ(CompressFilePath("/home/user/docs/file.txt", 20), "/home/user/docs/file.txt");
    EXPECT_EQ(RemoveServerName("\\\\srv\\share\\x"), "share\\x");
    EXPECT_EQ(ExtractServerName("C:\\data", "local"), "local");
}

} // namespace
