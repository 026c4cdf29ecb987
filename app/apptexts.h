#pragma once

#include <QString>

// The window's own texts, exactly as the operator reads them. Texts of the unit's registers
// and parameters live with the unit's description in device/; the link's reasons in link/.
namespace texts {

inline const QString AppTitle = QStringLiteral("Настройка блоков ZRT-1");

// The maker's web site, where newer versions of the program are published.
inline const QString MakerWebAddress = QStringLiteral(ZRT_MAKER_WEB);

inline const QString LinkErrorPrefix = QStringLiteral("Ошибка связи с блоком. ");
inline const QString BadAddressSuffix = QStringLiteral(" - недопустимый адрес блока.");
inline const QString BadValueSuffix = QStringLiteral(" - недопустимое значение.");
inline const QString SetpointWriteFailed = QStringLiteral("Ошибка записи параметров в блок.");
inline const QString CommandWriteFailed =
    QStringLiteral("Ошибка записи команды управления в блок.");
inline const QString SearchEndedSuffix = QStringLiteral(" Поиск завершен.");
inline const QString SearchNothingFound = QStringLiteral("Поиск завершен. Блоки ZRT-1 не найдены.");
inline const QString SearchNoMoreFound =
    QStringLiteral("Поиск завершен. Другие блоки ZRT-1 не найдены.");
inline const QString AboutCaption = QStringLiteral("О программе");
inline const QString AboutVersionPrefix = QStringLiteral("Версия ");

// What an indicator tells assistive technology besides its caption.
inline const QString IndicatorLit = QStringLiteral("горит");
inline const QString IndicatorUnlit = QStringLiteral("не горит");
inline const QString IndicatorUnavailable = QStringLiteral("не поддерживается блоком");

inline QString UnsupportedVersion(unsigned version) {
    return QStringLiteral("Версия ПО блока (%1) не поддерживается. Загрузите более новую версию "
                          "программы с сайта производителя %2. ")
        .arg(version)
        .arg(MakerWebAddress);
}

inline QString UnknownVersion(unsigned version) {
    return QStringLiteral("Неизвестная версия ПО блока (%1).").arg(version);
}

inline QString UnitFound(int address) {
    return QStringLiteral("Найден блок ZRT-1 с адресом %1.\n\n Подключиться?").arg(address);
}

} // namespace texts
