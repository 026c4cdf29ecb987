#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "link/modbussession.h"
#include "link/portmap.h"
#include "parse/texttoint.h"

#if defined(Q_OS_WIN)
#include <string>
#include <windows.h>
#endif

namespace zapp {

namespace {

const QString Section = QStringLiteral("Connection");

// What reading one value gave: a number, or a stop because the stored value is not text.
struct ReadOutcome {
    bool wrongType = false;
    std::int32_t value = 0;
};

// Whether a stored value may be read as text at all; the store's own form decides (below).
bool storedAsText(const QString& name);

ReadOutcome readValue(QSettings& store, const QString& name, std::int32_t fallback) {
    const QString key = Section + QLatin1Char('/') + name;
    if (!store.contains(key))
        return {false, fallback};
    if (!storedAsText(name))
        return {true, fallback};
    const QVariant v = store.value(key);
    if (v.typeId() != QMetaType::QString)
        return {true, fallback}; // a list, a typed @Variant or anything else that is not text
    // Only the text before the first zero byte counts, as with a string value of the system
    // store; whatever a hand-edited file has after it is not part of the number.
    QString text = v.toString();
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text.truncate(zero);
    if (text.isEmpty())
        return {false, fallback};
    const auto number = zparse::TextToInt(text.toStdString());
    return {false, number ? *number : fallback};
}

} // namespace

#if defined(Q_OS_WIN)

// On Windows the store is the per-user registry: the key below, one sub-key per section, string
// values (REG_SZ). QSettings reads a REG_SZ or REG_EXPAND_SZ value as text, and a number or
// multi-string value as something else, which is what stops loading; raw bytes (REG_BINARY) it
// reads as text as well, so the value's type is looked at first.
QString SettingsFilePath() {
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Norvant\\ZRT1Setup\\1.0");
}

namespace {

const wchar_t* const StoreKey = L"Software\\Norvant\\ZRT1Setup\\1.0";

// The key exists from the first start on, before anything is saved; QSettings would create it
// only with the first value.
void createStore() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, StoreKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
}

// Only string values are text; a value that cannot be looked at is left to QSettings.
bool storedAsText(const QString& name) {
    HKEY key = nullptr;
    const std::wstring section = std::wstring(StoreKey) + L"\\" + Section.toStdWString();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return true;
    DWORD type = REG_SZ;
    const LONG r =
        RegQueryValueExW(key, name.toStdWString().c_str(), nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return r != ERROR_SUCCESS || type == REG_SZ || type == REG_EXPAND_SZ;
}

constexpr QSettings::Format Format = QSettings::NativeFormat;

} // namespace

#else

QString SettingsFilePath() {
    return QString::fromStdString(zlink::SettingsFilePath());
}

namespace {

// The settings file; its folder is created on the way, and the file itself, so that the store
// exists from the first start on.
void createStore() {
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
    }
}

// QSettings' own format: what it hands back as something other than a string is not text.
bool storedAsText(const QString&) {
    return true;
}

constexpr QSettings::Format Format = QSettings::IniFormat;

} // namespace

#endif

StoredSettings LoadSettings() {
    StoredSettings out;
    createStore();
    QSettings store(SettingsFilePath(), Format);
    if (store.status() != QSettings::NoError)
        return out;

    ReadOutcome r = readValue(store, QStringLiteral("CommPort"), 0);
    if (r.wrongType)
        return out;
    out.commPort = r.value;
    r = readValue(store, QStringLiteral("RtuAddr"), 1);
    if (r.wrongType)
        return out;
    out.rtuAddr = r.value;
    r = readValue(store, QStringLiteral("Timeout"), zlink::DefaultCommTimeoutMs);
    if (r.wrongType)
        return out;
    out.timeout = r.value;
    return out;
}

void SaveSettings(std::int32_t commPort, std::int32_t rtuAddr, std::int32_t timeout) {
    createStore();
    QSettings store(SettingsFilePath(), Format);
    store.setValue(Section + QStringLiteral("/CommPort"), QString::number(commPort));
    store.setValue(Section + QStringLiteral("/RtuAddr"), QString::number(rtuAddr));
    store.setValue(Section + QStringLiteral("/Timeout"), QString::number(timeout));
    store.sync();
}

} // namespace zapp
