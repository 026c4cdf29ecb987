/*
 * Keeps the settings store as one file at the path the app reports: existence is a file check,
 * writing replaces the whole file with one Connection section, and reading returns its raw bytes
 * or empty.
 */
#include "tests/window/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/settings.h"

namespace ztest {

bool StoreExists() {
    return QFileInfo::exists(zapp::SettingsFilePath());
}

void PutConnection(const QByteArray& lines) {
    const QString path = zapp::SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("[Connection]\n" + lines);
}

QByteArray StoreContent() {
    QFile f(zapp::SettingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ztest
