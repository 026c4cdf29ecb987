#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "texttoint.h"

namespace {

const QString kSection = QStringLiteral("Connection");

// What reading one value gave: a number, or a stop because the stored value is not text.
struct ReadOutcome {
    bool wrongType = false;
    std::int32_t value = 0;
};

ReadOutcome readValue(QSettings& store, const QString& name, std::int32_t fallback) {
    const QString key = kSection + QLatin1Char('/') + name;
    if (!store.contains(key))
        return {false, fallback};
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
    const auto number = device::TextToInt(text.toStdString());
    return {false, number ? *number : fallback};
}

} // namespace

QString SettingsFilePath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Norvant/ZRT1Setup/1.0.conf");
}

StoredSettings LoadSettings() {
    StoredSettings out;
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly); // the store exists from the first start on
    }
    QSettings store(path, QSettings::IniFormat);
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
    r = readValue(store, QStringLiteral("Timeout"), 100);
    if (r.wrongType)
        return out;
    out.timeout = r.value;
    return out;
}

void SaveSettings(std::int32_t commPort, std::int32_t rtuAddr, std::int32_t timeout) {
    const QString path = SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings store(path, QSettings::IniFormat);
    store.setValue(kSection + QStringLiteral("/CommPort"), QString::number(commPort));
    store.setValue(kSection + QStringLiteral("/RtuAddr"), QString::number(rtuAddr));
    store.setValue(kSection + QStringLiteral("/Timeout"), QString::number(timeout));
    store.sync();
}
