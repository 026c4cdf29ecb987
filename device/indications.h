#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "device/registers.h"

// The bit indicators of registers 1, 4, 5 and 6: one row per bit, bit 0 first, which is also
// the top-to-bottom order of the rows in the window.
namespace zdevice {

// Which firmware levels support an indication.
enum class Availability {
    Always,            // every level
    Never,             // lubrication: no level supports it
    HardwareInterlock, // levels 1 and 2 only
    Failure,           // level 2 and above
    LocalControl,      // level 3 and above: local mode and external push-buttons
};

// Whether a unit of firmware `featureLevel` supports an indication of `availability`.
constexpr bool IsAvailable(Availability availability, int featureLevel) {
    switch (availability) {
    case Availability::Always:
        return true;
    case Availability::Never:
        return false;
    case Availability::HardwareInterlock:
        return featureLevel == 1 || featureLevel == 2;
    case Availability::Failure:
        return featureLevel >= 2;
    case Availability::LocalControl:
        return featureLevel >= 3;
    }
    return false;
}

struct BitIndication {
    int bit;
    const char* caption;
    Availability availability;
};

// One group of bit indicators and the register it shows.
struct BitTable {
    int reg;
    const BitIndication* entries;
    std::size_t size;
    const char* heading; // the group's title as the window frames it

    constexpr const BitIndication* begin() const { return entries; }
    constexpr const BitIndication* end() const { return entries + size; }
    constexpr const BitIndication& operator[](std::size_t i) const { return entries[i]; }
};

// Register 1, " Контроль ТС и ТУ ".
inline constexpr BitIndication IoIndications[] = {
    {0, "КВО включен", Availability::Always},
    {1, "КВЗ включен", Availability::Always},
    {2, "Есть питание обмоток 24 В", Availability::Always},
    {3, "Есть питание обмоток 110 В", Availability::Always},
    {4, "Соленоид открытия включен", Availability::Always},
    {5, "Соленоид закрытия включен", Availability::Always},
    {6, "Соленоид смазки включен", Availability::Never},
    {7, "Обрыв соленоида открытия", Availability::Always},
    {8, "Обрыв соленоида закрытия", Availability::Always},
    {9, "Обрыв соленоида смазки", Availability::Never},
    {10, "КЗ соленоида открытия", Availability::Always},
    {11, "КЗ соленоида закрытия", Availability::Always},
    {12, "КЗ соленоида смазки", Availability::Never},
    {13, "Выход аппаратной блокировки", Availability::HardwareInterlock},
    {14, "Вход аппаратной блокировки", Availability::HardwareInterlock},
    {15, "Режим внешнего упр. МЕСТНЫЙ", Availability::LocalControl},
};

// Register 4, " Контроль нештатных ситуаций " (bits 14 and 15 are not shown).
inline constexpr BitIndication AbnormalIndications[] = {
    {0, "Не выполнено открытие", Availability::Always},
    {1, "Не выполнено закрытие", Availability::Always},
    {2, "Не выполнена перестановка", Availability::Always},
    {3, "Самопроизвольная перестановка", Availability::Always},
    {4, "Самопроизвольное открытие", Availability::Always},
    {5, "Самопроизвольное закрытие", Availability::Always},
    {6, "КЗ соленоида открытия", Availability::Always},
    {7, "КЗ соленоида закрытия", Availability::Always},
    {8, "Неисправность КВ открытия", Availability::Always},
    {9, "Неисправность КВ закрытия", Availability::Always},
    {10, "Превышено время схода с КВЗ", Availability::Always},
    {11, "Превышено время дохода КВО", Availability::Always},
    {12, "Превышено время схода с КВО", Availability::Always},
    {13, "Превышено время дохода КВЗ", Availability::Always},
};

// Register 5, " Причина блокировки команд " (bits 14 and 15 are not shown).
inline constexpr BitIndication BlockReasonIndications[] = {
    {0, "Нет питания соленоидов", Availability::Always},
    {1, "Нет питания соленоидов 24 В", Availability::Always},
    {2, "Нет питания соленоидов 110 В", Availability::Always},
    {3, "Кран открывается", Availability::Always},
    {4, "Кран выбран для открытия", Availability::Always},
    {5, "Кран закрывается", Availability::Always},
    {6, "Кран выбран для закрытия", Availability::Always},
    {7, "Обрыв соленоида открытия", Availability::Always},
    {8, "Обрыв соленоида закрытия", Availability::Always},
    {9, "Включен соленоид смазки", Availability::Never},
    {10, "Аппаратная блокировка", Availability::HardwareInterlock},
    {11, "Кран открыт", Availability::Always},
    {12, "Кран закрыт", Availability::Always},
    {13, "Авария", Availability::Failure},
};

// Register 6, " Последняя команда блока " (bits 13 to 15 are not shown).
inline constexpr BitIndication LastCommandIndications[] = {
    {0, "Открыть дистанционно", Availability::Always},
    {1, "Закрыть дистанционно", Availability::Always},
    {2, "Стоп дистанционно", Availability::Always},
    {3, "Сброс защит дистанционно", Availability::Always},
    {4, "Открыть с лицевой панели", Availability::Always},
    {5, "Закрыть с лицевой панели", Availability::Always},
    {6, "Стоп с лицевой панели", Availability::Always},
    {7, "Сброс защит с лицевой панели", Availability::Always},
    {8, "Смазка дистанционно", Availability::Never},
    {9, "Открыть с внешних кнопок", Availability::LocalControl},
    {10, "Закрыть с внешних кнопок", Availability::LocalControl},
    {11, "Стоп с внешних кнопок", Availability::LocalControl},
    {12, "Сброс защит с внешних кнопок", Availability::LocalControl},
};

inline constexpr BitTable IoTable{RegIo, IoIndications, std::size(IoIndications),
                                  " Контроль ТС и ТУ "};
inline constexpr BitTable AbnormalTable{RegAbnormal, AbnormalIndications,
                                        std::size(AbnormalIndications),
                                        " Контроль нештатных ситуаций "};
inline constexpr BitTable BlockReasonTable{RegBlockReasons, BlockReasonIndications,
                                           std::size(BlockReasonIndications),
                                           " Причина блокировки команд "};
inline constexpr BitTable LastCommandTable{RegLastCommand, LastCommandIndications,
                                           std::size(LastCommandIndications),
                                           " Последняя команда блока "};

// The four groups in the order in which the window colours them.
inline constexpr BitTable StatusBitTables[] = {IoTable, AbnormalTable, BlockReasonTable,
                                               LastCommandTable};

} // namespace zdevice
