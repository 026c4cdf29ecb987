#include "cli/storedsettings.h"

#include <string>
#include <vector>
#include <windows.h>

#include "cli/storedvalues.h"

// On Windows the window keeps its settings in the per-user registry: one sub-key per section
// under the key below, each value a string (REG_SZ) of decimal text. A string value goes through
// the same rules as a value of the settings file; any other type of value (a number, binary
// data, a list of strings) is not text and stops loading, as it does for the window.
namespace zcli {
namespace {

std::wstring widened(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

enum class Read { Missing, NotText, Text };

// One value of the key: its text up to the first zero character when it is a string value.
Read readString(HKEY key, const wchar_t* name, std::u16string& text) {
    std::vector<BYTE> data(64);
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG r = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (r == ERROR_MORE_DATA) {
            data.resize(size + 2); // the value may have grown meanwhile: asked again
            continue;
        }
        if (r != ERROR_SUCCESS)
            return Read::Missing;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return Read::NotText;
        // The stored bytes need not end with a zero character, nor be a whole number of
        // characters; an odd last byte is no character.
        text.clear();
        for (DWORD k = 0; k + 1 < size; k += 2) {
            const auto c = static_cast<char16_t>(data[k] | (data[k + 1] << 8));
            if (c == u'\0')
                break;
            text += c;
        }
        return Read::Text;
    }
}

} // namespace

std::string SettingsFile() {
    return "Software\\Norvant\\ZRT1Setup\\1.0";
}

StoredConnection LoadStoredConnection(const std::string& key) {
    StoredValues values = DefaultStoredValues;
    HKEY connection = nullptr;
    const std::wstring path = widened(key) + L"\\Connection";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &connection) !=
        ERROR_SUCCESS)
        return ConnectionFrom(values);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::wstring name(StoredKeys[k].begin(), StoredKeys[k].end());
        std::u16string stored;
        const Read r = readString(connection, name.c_str(), stored);
        if (r == Read::Missing)
            continue;
        const auto text = r == Read::Text ? StoredText(stored) : std::nullopt;
        if (!text)
            break; // a value of another type stops loading
        if (const auto number = StoredNumber(*text))
            values[k] = *number;
    }
    RegCloseKey(connection);
    return ConnectionFrom(values);
}

} // namespace zcli
