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
    const char* shapeName; // object name of the indicator
    const char* labelName; // object name of its caption label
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
    {0, "Shape1", "Label12", "КВО включен", Availability::Always},
    {1, "Shape3", "Label14", "КВЗ включен", Availability::Always},
    {2, "Shape4", "Label15", "Есть питание обмоток 24 В", Availability::Always},
    {3, "Shape5", "Label16", "Есть питание обмоток 110 В", Availability::Always},
    {4, "Shape6", "Label17", "Соленоид открытия включен", Availability::Always},
    {5, "Shape7", "Label18", "Соленоид закрытия включен", Availability::Always},
    {6, "Shape41", "Label62", "Соленоид смазки включен", Availability::Never},
    {7, "Shape2", "Label63", "Обрыв соленоида открытия", Availability::Always},
    {8, "Shape42", "Label64", "Обрыв соленоида закрытия", Availability::Always},
    {9, "Shape43", "Label65", "Обрыв соленоида смазки", Availability::Never},
    {10, "Shape44", "Label66", "КЗ соленоида открытия", Availability::Always},
    {11, "Shape45", "Label67", "КЗ соленоида закрытия", Availability::Always},
    {12, "Shape46", "Label68", "КЗ соленоида смазки", Availability::Never},
    {13, "Shape47", "Label69", "Выход аппаратной блокировки", Availability::HardwareInterlock},
    {14, "Shape48", "Label70", "Вход аппаратной блокировки", Availability::HardwareInterlock},
    {15, "Shape80", "Label95", "Режим внешнего упр. МЕСТНЫЙ", Availability::LocalControl},
};

// Register 4, " Контроль нештатных ситуаций " (bits 14 and 15 are not shown).
inline constexpr BitIndication AbnormalIndications[] = {
    {0, "Shape8", "Label20", "Не выполнено открытие", Availability::Always},
    {1, "Shape9", "Label21", "Не выполнено закрытие", Availability::Always},
    {2, "Shape10", "Label22", "Не выполнена перестановка", Availability::Always},
    {3, "Shape11", "Label23", "Самопроизвольная перестановка", Availability::Always},
    {4, "Shape12", "Label24", "Самопроизвольное открытие", Availability::Always},
    {5, "Shape13", "Label25", "Самопроизвольное закрытие", Availability::Always},
    {6, "Shape14", "Label26", "КЗ соленоида открытия", Availability::Always},
    {7, "Shape15", "Label27", "КЗ соленоида закрытия", Availability::Always},
    {8, "Shape16", "Label28", "Неисправность КВ открытия", Availability::Always},
    {9, "Shape17", "Label29", "Неисправность КВ закрытия", Availability::Always},
    {10, "Shape18", "Label30", "Превышено время схода с КВЗ", Availability::Always},
    {11, "Shape19", "Label31", "Превышено время дохода КВО", Availability::Always},
    {12, "Shape20", "Label32", "Превышено время схода с КВО", Availability::Always},
    {13, "Shape21", "Label33", "Превышено время дохода КВЗ", Availability::Always},
};

// Register 5, " Причина блокировки команд " (bits 14 and 15 are not shown).
inline constexpr BitIndication BlockReasonIndications[] = {
    {0, "Shape22", "Label39", "Нет питания соленоидов", Availability::Always},
    {1, "Shape23", "Label40", "Нет питания соленоидов 24 В", Availability::Always},
    {2, "Shape24", "Label41", "Нет питания соленоидов 110 В", Availability::Always},
    {3, "Shape25", "Label42", "Кран открывается", Availability::Always},
    {4, "Shape26", "Label43", "Кран выбран для открытия", Availability::Always},
    {5, "Shape27", "Label45", "Кран закрывается", Availability::Always},
    {6, "Shape28", "Label44", "Кран выбран для закрытия", Availability::Always},
    {7, "Shape29", "Label46", "Обрыв соленоида открытия", Availability::Always},
    {8, "Shape30", "Label47", "Обрыв соленоида закрытия", Availability::Always},
    {9, "Shape31", "Label71", "Включен соленоид смазки", Availability::Never},
    {10, "Shape49", "Label72", "Аппаратная блокировка", Availability::HardwareInterlock},
    {11, "Shape77", "Label92", "Кран открыт", Availability::Always},
    {12, "Shape78", "Label93", "Кран закрыт", Availability::Always},
    {13, "Shape79", "Label94", "Авария", Availability::Failure},
};

// Register 6, " Последняя команда блока " (bits 13 to 15 are not shown).
inline constexpr BitIndication LastCommandIndications[] = {
    {0, "Shape34", "Label50", "Открыть дистанционно", Availability::Always},
    {1, "Shape35", "Label51", "Закрыть дистанционно", Availability::Always},
    {2, "Shape36", "Label52", "Стоп дистанционно", Availability::Always},
    {3, "Shape37", "Label53", "Сброс защит дистанционно", Availability::Always},
    {4, "Shape38", "Label54", "Открыть с лицевой панели", Availability::Always},
    {5, "Shape39", "Label55", "Закрыть с лицевой панели", Availability::Always},
    {6, "Shape40", "Label56", "Стоп с лицевой панели", Availability::Always},
    {7, "Shape51", "Label73", "Сброс защит с лицевой панели", Availability::Always},
    {8, "Shape52", "Label59", "Смазка дистанционно", Availability::Never},
    {9, "Shape81", "Label96", "Открыть с внешних кнопок", Availability::LocalControl},
    {10, "Shape83", "Label98", "Закрыть с внешних кнопок", Availability::LocalControl},
    {11, "Shape84", "Label99", "Стоп с внешних кнопок", Availability::LocalControl},
    {12, "Shape85", "Label100", "Сброс защит с внешних кнопок", Availability::LocalControl},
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
