#include "tests/support/wine.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace ztest {

#if defined(_WIN32)

// Wine's ntdll answers to a name of Wine's own; Windows' does not.
bool RunsUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string WineUnixPath(const std::string& windowsPath) {
    // Wine's kernel32 gives the name, allocated from the process heap, in UTF-8.
    using UnixName = char*(CDECL*)(LPCWSTR);
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    const auto unixName = kernel32 ? reinterpret_cast<UnixName>(reinterpret_cast<void*>(
                                         GetProcAddress(kernel32, "wine_get_unix_file_name")))
                                   : nullptr;
    if (!unixName)
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, windowsPath.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, windowsPath.c_str(), -1, wide.data(), length);
    char* name = unixName(wide.c_str());
    if (!name)
        return {};
    std::string out(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

#else

bool RunsUnderWine() {
    return false;
}

#endif

} // namespace ztest
