/*
 * Prepares one test's per-user state under Wine. The constructor refuses to run outside Wine,
 * deletes the registry key and makes a fresh temporary folder; the destructor removes both again.
 */
#include "tests/support/wineuserplace.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "tests/support/wine.h"

namespace ztest {
namespace {

void removeMakersKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Norvant");
}

} // namespace

WineUserPlace::WineUserPlace() {
    if (!RunsUnderWine())
        throw std::runtime_error("the window's tests clear its registry key: they run only in a "
                                 "throwaway Wine prefix (tools/wine-test.sh)");
    removeMakersKey();
    // The process id plus a per-process counter keep folder names apart, both across test
    // processes and across objects in one process.
    static std::atomic<int> serial{0};
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("zrt-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial));
    // A leftover folder with the same name is removed first, so every test starts with an empty
    // folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    m_root = folder.string();
}

WineUserPlace::~WineUserPlace() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(m_root, ec);
    removeMakersKey();
}

} // namespace ztest
