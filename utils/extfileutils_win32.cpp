#include "utils/extfileutils.h"

#include "utils/cp1251.h"
#include "utils/pathtext.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <vector>
#include <windows.h>

// The functions of Extfileutils that reach the file system, on Windows: paths go to the
// system's ANSI functions as they are (drive letters, "\\server\share" and relative names
// alike), the version strings come from the version resource through the system's own reader.

using namespace pathtext;

namespace {

// Found by the system's directory search, and not a directory.
bool fileExists(const std::string& name) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The volume and the file index of an existing file, without opening it for reading or writing.
bool fileIdentity(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE h =
        CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
    CloseHandle(h);
    return ok;
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    return fileIdentity(a, ia) && fileIdentity(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string hexUpper(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%X", value);
    return text;
}

// The running program's own file name, without its folder: the version reader finds it in the
// program's folder, which the system searches first.
std::string ownFileName() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        if (length < path.size())
            return ExtractFileNameEx(std::string(path.data(), length), true);
        path.resize(path.size() * 2);
    }
}

// The whole version resource of a file; empty when it has none or it cannot be read. The name
// is the system's ANSI text, as every path of these functions is; the resource is read through
// the system's wide functions so that its strings can be taken as UTF-16 (see GetVersionStr).
std::vector<char> versionResource(const std::string& fileName) {
    const std::string name = fileName.empty() ? ownFileName() : fileName;
    const int chars = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (chars <= 0)
        return {};
    std::wstring wideName(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wideName.data(), chars);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wideName.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(wideName.c_str(), 0, size, data.data()))
        return {};
    return data;
}

// A Windows-1251 text as UTF-16, for the system's wide functions.
std::wstring wideFromCp1251(const std::string& text) {
    std::wstring wide;
    for (char c : text)
        wide += static_cast<wchar_t>(Cp1251ToUnicode(c));
    return wide;
}

// A UTF-16 text up to its first zero character, in Windows-1251; '?' for a character the code
// page lacks (a surrogate pair is one such character).
std::string cp1251FromWide(const wchar_t* text) {
    std::string result;
    for (; *text; ++text) {
        if (*text >= 0xD800 && *text <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
            ++text;
        result += Cp1251FromUnicode(static_cast<char32_t>(*text));
    }
    return result;
}

} // namespace

bool ForceDirectories2(const std::string& directory) {
    if (directory.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const pathtext::FolderStep step = pathtext::folderStep(directory);
    if (step.present)
        return true;
    const std::string& d = step.folder;
    const std::string& parent = step.parent;

    const DWORD attributes = GetFileAttributesA(d.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return true;
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
        return true; // a directory that cannot be inspected is taken as present
    }
    // A name without a folder part is created in the current directory.
    if (!parent.empty() && !ForceDirectories2(parent))
        return false;
    if (CreateDirectoryA(d.c_str(), nullptr))
        return true;
    // Someone else may have created it in the meantime.
    const DWORD error = GetLastError();
    const DWORD now = GetFileAttributesA(d.c_str());
    if (error == ERROR_ALREADY_EXISTS && now != INVALID_FILE_ATTRIBUTES &&
        (now & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    SetLastError(error);
    return false;
}

std::int64_t FileSize(const std::string& fileName) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(fileName.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                                     found.nFileSizeLow);
}

bool CreateBakFile(const std::string& fileName) {
    if (!fileExists(fileName))
        return true;
    const std::string backup = MakeBakName(fileName);
    if (fileExists(backup) && !DeleteFileA(backup.c_str()))
        return false;
    return MoveFileA(fileName.c_str(), backup.c_str()) != FALSE;
}

bool CreateFileCopy(const std::string& source, const std::string& destination) {
    const bool sourceExists = fileExists(source);
    const bool destinationExists = fileExists(destination);
    // Deleting the destination first would destroy a source that is the same file.
    if (sourceExists && destinationExists && sameFile(source, destination))
        return true;
    if (destinationExists && !DeleteFileA(destination.c_str()))
        return false;
    if (sourceExists)
        return CopyFileA(source.c_str(), destination.c_str(), FALSE) != FALSE;
    return true;
}

std::string GetTemporaryFileNameEx(const std::string& /*ignored*/, const std::string& prefix,
                                   const std::string& directory) {
    // The system picks the number, creates the empty file and takes at most three characters
    // of the prefix.
    char name[MAX_PATH + 1] = {};
    const std::string folder = directory.empty() ? std::string(".") : directory;
    if (GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, name) != 0)
        return name;

    // Fallback with the whole prefix: a bounded number of tries, each name created
    // exclusively, so no other process can take it between the choice and the use.
    std::string base = folder;
    if (!isSeparator(base.back()))
        base += '\\';
    std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ GetCurrentProcessId()));
    std::uniform_int_distribution<unsigned> number(0, 65534);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = base + prefix + hexUpper(number(random)) + ".tmp";
        const HANDLE created = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            CloseHandle(created);
            return candidate;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break; // the folder cannot take a new file at all
    }
    return std::string();
}

std::string GetVersionStr(const std::string& fileName, const std::string& key,
                          const std::string& defaultValue) {
    // The strings are read in UTF-16 and converted to Windows-1251 here: the ANSI reader would
    // give them in the system's code page, and a Cyrillic value would come out as "???" on a
    // Windows whose code page is not 1251.
    const std::vector<char> data = versionResource(fileName);
    if (data.empty())
        return defaultValue;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    void* table = nullptr;
    UINT tableBytes = 0;
    if (!VerQueryValueW(data.data(), L"\\\\VarFileInfo\\\\Translation", &table, &tableBytes) ||
        tableBytes < 4)
        return defaultValue;
    const auto* entries = static_cast<const Translation*>(table);
    for (UINT i = 0; i < tableBytes / 4; ++i) {
        wchar_t prefix[64];
        std::swprintf(prefix, 64, L"\\\\StringFileInfo\\\\%.4x%.4x\\\\", entries[i].language,
                      entries[i].codePage);
        const std::wstring path = prefix + wideFromCp1251(key.substr(0, 255));
        void* text = nullptr;
        UINT length = 0;
        if (VerQueryValueW(data.data(), path.c_str(), &text, &length) && text &&
            *static_cast<const wchar_t*>(text) != L'\0')
            return cp1251FromWide(static_cast<const wchar_t*>(text));
    }
    return defaultValue;
}

bool GetVersionInfo(const std::string& fileName, VS_FIXEDFILEINFO& info) {
    const std::vector<char> data = versionResource(fileName);
    if (data.empty())
        return false;
    void* root = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\\\", &root, &length) || !root)
        return false;
    std::memcpy(&info, root, length < sizeof(info) ? length : sizeof(info));
    return true;
}
