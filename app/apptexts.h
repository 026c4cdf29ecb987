#pragma once

#include <QString>

#include "session/sessiontexts.h"

// The window's own texts, exactly as the operator reads them. Texts of the unit's registers
// and parameters live with the unit's description in device/; the link's reasons in link/.
namespace zapp::texts {

inline const QString AppTitle = QStringLiteral("Настройка блоков ZRT-1");

// The maker's web site, where newer versions of the program are published.
inline const QString MakerWebAddress = QStringLiteral(ZRT_MAKER_WEB);

// Shared with the other front ends.
inline const QString LinkErrorPrefix = QString::fromUtf8(zsession::texts::LinkErrorPrefix);
inline const QString BadAddressSuffix = QString::fromUtf8(zsession::texts::BadAddressSuffix);
inline const QString BadValueSuffix = QString::fromUtf8(zsession::texts::BadValueSuffix);
inline const QString SetpointWriteFailed = QString::fromUtf8(zsession::texts::SetpointWriteFailed);
inline const QString CommandWriteFailed = QString::fromUtf8(zsession::texts::CommandWriteFailed);
inline const QString SearchEndedSuffix = QString::fromUtf8(zsession::texts::SearchEndedSuffix);
inline const QString SearchNothingFound = QStringLiteral("Поиск завершен. Блоки ZRT-1 не найдены.");
inline const QString SearchNoMoreFound =
    QStringLiteral("Поиск завершен. Другие блоки ZRT-1 не найдены.");
inline const QString AboutCaption = QStringLiteral("О программе");
inline const QString AboutVersionPrefix = QStringLiteral("Версия ");

// ZRT1Setup --help.
inline const QString CommandLineHelp = QStringLiteral(
    "Использование: ZRT1Setup [--help | --version]\n"
    "Окно настройки блоков управления кранами ZRT-1 по линии Modbus RTU (19200 бод, 8N1):\n"
    "контроль состояния блока, параметры, команды и поиск блоков на линии.\n"
    "\n"
    "  --help       вывести эту справку и выйти\n"
    "  --version    вывести версию программы и выйти\n"
    "\n"
    "Прочие аргументы принимает Qt (например, -platform offscreen).\n");

// What an indicator tells assistive technology besides its caption.
inline const QString IndicatorLit = QStringLiteral("горит");
inline const QString IndicatorUnlit = QStringLiteral("не горит");
inline const QString IndicatorUnavailable = QStringLiteral("не поддерживается блоком");

inline QString VersionRefused(unsigned version) {
    return QString::fromStdString(zsession::texts::VersionRefused(version));
}

inline QString LinkError(const QString& reason, bool dataValid) {
    return QString::fromStdString(zsession::texts::LinkError(reason.toStdString(), dataValid));
}

inline QString UnitFound(int address) {
    return QStringLiteral("Найден блок ZRT-1 с адресом %1.\n\n Подключиться?").arg(address);
}

} // namespace zapp::texts
