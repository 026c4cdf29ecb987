/*
 * Shows the window's registry key below HKEY_CURRENT_USER in the form of a settings file.
 * PutConnection creates the Connection sub-key and writes one value per "Name=value" line, with
 * parseValue turning .reg-style text into a type and raw bytes. StoreContent lists the key's own
 * values under "[.]", then each sub-key in sorted order. valueLines renders every value of one key
 * and orders the lines by name through a QMap.
 */
#include "tests/window/settingsstore.h"

#include <QList>
#include <QMap>
#include <QString>
#include <algorithm>
#include <windows.h>

namespace ztest {
namespace {

// The window's key below HKEY_CURRENT_USER; the tests' place (WineUserPlace) removes it.
const wchar_t* const WindowKey = L"Software\\Norvant\\ZRT1Setup\\1.0";

// A registry value as RegSetValueExW takes it: a type and the exact bytes, including the
// terminating zero for strings.
struct Value {
    DWORD type = REG_SZ;
    QByteArray data;
};

// The UTF-16 code units of the text as bytes, with no terminating zero; two bytes per unit, so
// "ab" gives 4 bytes.
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// "31,00,32,00" as bytes.
QByteArray hexBytes(const QByteArray& text) {
    QByteArray out;
    // Empty pieces, such as the one after a trailing comma, are skipped; each other piece is read
    // as hex, so "31,00," gives two bytes.
    for (const QByteArray& b : text.split(','))
        if (!b.trimmed().isEmpty())
            out.append(static_cast<char>(b.trimmed().toInt(nullptr, 16)));
    return out;
}

// A value written as in a .reg file, or the text of a string value.
Value parseValue(const QByteArray& text) {
    if (text.startsWith("dword:")) {
        // The hex digits after "dword:" as a number, stored as the 4 bytes of a DWORD in the
        // machine's byte order; "dword:0000001f" gives 31.
        const DWORD n = text.mid(6).toUInt(nullptr, 16);
        return {REG_DWORD, QByteArray(reinterpret_cast<const char*>(&n), sizeof n)};
    }
    if (text.startsWith("hex:"))
        return {REG_BINARY, hexBytes(text.mid(4))};
    if (text.startsWith("hex(")) {
        // The type number sits between "hex(" and "):"; for "hex(7):31,00" it is 7, and the bytes
        // start after the two characters of "):".
        const int close = text.indexOf("):");
        return {static_cast<DWORD>(text.mid(4, close - 4).toUInt(nullptr, 16)),
                hexBytes(text.mid(close + 2))};
    }
    // The text (zero bytes in it are kept) and the terminating zero.
    return {REG_SZ, utf16(QString::fromUtf8(text)) + QByteArray(2, '\0')};
}

// The values of one key, "Name=value" lines ordered by name.
QByteArray valueLines(HKEY key) {
    QMap<QString, QByteArray> lines;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE data[1024];
        // Both lengths are in-out: buffer sizes going in, what was read coming out; a name or data
        // larger than these buffers makes the call fail and so ends the enumeration.
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        const QString n = QString::fromWCharArray(name, static_cast<int>(nameLength));
        const auto* text = reinterpret_cast<const wchar_t*>(data);
        const int chars = static_cast<int>(size / 2);
        // Only a REG_SZ of whole UTF-16 units ending in a zero shows as text, without that zero;
        // anything else, an empty string value of 0 bytes included, shows as its type and size.
        if (type == REG_SZ && size % 2 == 0 && chars > 0 && text[chars - 1] == L'\0')
            lines[n] = QString::fromWCharArray(text, chars - 1).toUtf8();
        else
            lines[n] = QStringLiteral("(type %1, %2 bytes)").arg(type).arg(size).toUtf8();
    }
    QByteArray out;
    // QMap iterates in key order, which gives the ordering by name.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        out += it.key().toUtf8() + '=' + it.value() + '\n';
    return out;
}

} // namespace

bool StoreExists() {
    HKEY key = nullptr;
    // Opening for reading is the whole test; the key is closed again at once.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WindowKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void PutConnection(const QByteArray& lines) {
    HKEY key = nullptr;
    const QString path = QString::fromWCharArray(WindowKey) + QStringLiteral("\\Connection");
    // Creates the key and its missing parents, or opens it as it stands; values not named in
    // `lines` stay in place.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const QByteArray& line : lines.split('\n')) {
        // Lines without '=' are skipped, which also covers the empty piece after the last newline.
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString name = QString::fromUtf8(line.left(eq));
        // Split at the first '=', so a value's text may itself contain '='.
        const Value v = parseValue(line.mid(eq + 1));
        RegSetValueExW(key, reinterpret_cast<const wchar_t*>(name.utf16()), 0, v.type,
                       reinterpret_cast<const BYTE*>(v.data.constData()),
                       static_cast<DWORD>(v.data.size()));
    }
    RegCloseKey(key);
}

QByteArray StoreContent() {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WindowKey, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return {};
    QByteArray out;
    const QByteArray own = valueLines(root);
    // The "[.]" header appears only when the key has values of its own.
    if (!own.isEmpty())
        out += "[.]\n" + own;
    QList<QString> sections;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        sections << QString::fromWCharArray(name, static_cast<int>(length));
    }
    // Sub-keys are sorted by name so the output does not depend on the registry's enumeration
    // order.
    std::sort(sections.begin(), sections.end());
    for (const QString& section : sections) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, reinterpret_cast<const wchar_t*>(section.utf16()), 0, KEY_READ,
                          &key) != ERROR_SUCCESS)
            continue;
        out += '[' + section.toUtf8() + "]\n" + valueLines(key);
        RegCloseKey(key);
    }
    RegCloseKey(root);
    return out;
}

} // namespace ztest
