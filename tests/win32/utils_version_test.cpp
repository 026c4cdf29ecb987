// The version resource on Windows: the program's own VERSIONINFO, compiled into it, read back
// through GetVersionStr and GetVersionInfo from the running program and from files.
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "utils/extfileutils.h"

namespace {

const std::string Default = "<default>";

// A UTF-8 text in Windows-1251, as GetVersionStr gives its values on any system, whatever the
// system's own code page.
std::string cp1251(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    std::string text(wide.size() * 2, '\0');
    text.resize(static_cast<std::size_t>(
        WideCharToMultiByte(1251, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

std::string ownPath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    return std::string(path, length);
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}

TEST(WinVersion, OwnProgramCarriesTheVersionValues) {
    const struct {
        const char* key;
        std::string value;
    } cases[] = {
        {"FileVersion", ZRT_TEST_VERSION},
        {"FileDescription", cp1251("Настройка блоков ZRT-1")},
        {"InternalName", "ZRT1Setup"},
        {"OriginalFilename", "ZRT1Setup.exe"},
        {"ProductName", "ZRT1Setup"},
        {"ProductVersion", "1.0"},
        {"CompanyName", ZRT_TEST_COMPANY},
        {"LegalCopyright", cp1251("© 2026 Norvant. Все права защищены.")},
        {"Comments", ZRT_TEST_WEB},
        {"LegalTrademarks", Default}, // empty values give the default
        {"SpecialBuild", Default},
        {"NoSuchKey", Default},
    };
    // The Cyrillic texts come back in code page 1251 ("Н" is 0xCD) on a Russian system and on
    // any other: tools/wine-test.sh runs this test under both.
    EXPECT_EQ(GetVersionStr("", "FileDescription", Default).substr(0, 1), "\xCD");
    const std::string own = ownPath();
    ASSERT_EQ(own.substr(1, 2), ":\\"); // a drive-letter path
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetVersionStr("", c.key, Default), c.value);
        EXPECT_EQ(GetVersionStr(own, c.key, Default), c.value);
    }

    VS_FIXEDFILEINFO info{};
    ASSERT_TRUE(GetVersionInfo("", info));
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwStrucVersion, 0x00010000u);
    EXPECT_EQ(info.dwFileVersionMS, 0x00010001u); // 1.1
    EXPECT_EQ(info.dwFileVersionLS, 0x00060037u); // 6.55
    EXPECT_EQ(info.dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(info.dwProductVersionLS, 0x00060037u);
    EXPECT_EQ(info.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.dwFileOS, 0x00000004u);   // VOS__WINDOWS32
    EXPECT_EQ(info.dwFileType, 0x00000001u); // VFT_APP
}

TEST(WinVersion, AnotherFileIsReadByItsName) {
    // A copy of the program under another name, in another folder: read as a file, not as the
    // running program.
    char temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathA(sizeof(temp), temp), 0u);
    const std::string copy =
        std::string(temp) + "zrt-version-" + std::to_string(GetCurrentProcessId()) + ".exe";
    ASSERT_TRUE(CopyFileA(ownPath().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(GetVersionStr(copy, "FileVersion", Default), ZRT_TEST_VERSION);
    VS_FIXEDFILEINFO info{};
    EXPECT_TRUE(GetVersionInfo(copy, info));
    EXPECT_EQ(info.dwFileVersionLS, 0x00060037u);
    DeleteFileA(copy.c_str());
}

TEST(WinVersion, FilesWithoutAResourceGiveTheDefault) {
    const std::string folder = folderOf(ownPath());
    // The library carries no version resource; the other names do not exist.
    for (const std::string& file :
         {folder + "\\libzrtutils.dll", folder + "\\no-such-file.exe", std::string("C:\\")}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(GetVersionStr(file, "FileVersion", Default), Default);
        VS_FIXEDFILEINFO info{};
        info.dwSignature = 0x5A5A5A5A;
        EXPECT_FALSE(GetVersionInfo(file, info));
        EXPECT_EQ(info.dwSignature, 0x5A5A5A5Au); // left untouched
    }
}

} // namespace
