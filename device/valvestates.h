#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// The two one-of-N lists that show the valve state: list №1 from the detailed code in
// register 2, list №2 from the short code in register 3. Entries are in on-screen order.
namespace zdevice {

// Short codes (register 3); the detailed codes split opening into 21 to 26 and closing into
// 41 to 46 and use these for the other states.
constexpr std::uint16_t StateUnitFault = 0;
constexpr std::uint16_t StateClosed = 1;
constexpr std::uint16_t StateOpening = 2;
constexpr std::uint16_t StateOpen = 3;
constexpr std::uint16_t StateClosing = 4;
constexpr std::uint16_t StateIntermediate = 5;
constexpr std::uint16_t StateUndetermined = 6;

// Detailed steps of a move (register 2); the closing step is the opening step + 20.
constexpr std::uint16_t StepLeaveSwitch = 21; // leaving the limit switch of the start position
constexpr std::uint16_t StepTravel = 22;      // travelling to the target limit switch
constexpr std::uint16_t StepHoldOn = 23;      // hold-on after reaching the target
constexpr std::uint16_t StepInterrupted = 24; // move interrupted by the opposite command
constexpr std::uint16_t StepStopped = 25;     // move stopped by the stop command
constexpr std::uint16_t StepWaiting = 26;     // command waiting for the pause to pass
constexpr std::uint16_t ClosingStepOffset = 20;

struct ValveStateEntry {
    int code; // the register value it stands for; -1 for the hidden entry
    const char* caption;
    bool hidden; // never shown: the indicator and its label stay invisible
};

inline constexpr ValveStateEntry ValveState1Entries[] = {
    {0, "Неисправность блока", false},
    {1, "Закрыт", false},
    {21, "Сход с КВЗ", false},
    {22, "Доход до КВО", false},
    {23, "Дожим открытия", false},
    {24, "Прерывание открытия", false},
    {25, "Стоп открытия", false},
    {26, "Ожидание открытия", false},
    {3, "Открыт", false},
    {41, "Сход с КВО", false},
    {42, "Доход до КВЗ", false},
    {43, "Дожим закрытия", false},
    {44, "Прерывание закрытия", false},
    {45, "Стоп закрытия", false},
    {46, "Ожидание закрытия", false},
    {5, "Промежуточное", false},
    {6, "Неопределенное", false},
    {-1, "Неизвестное", true},
};

inline constexpr ValveStateEntry ValveState2Entries[] = {
    {0, "Неисправность блока", false},
    {1, "Закрыт", false},
    {2, "Открытие", false},
    {3, "Открыт", false},
    {4, "Закрытие", false},
    {5, "Промежуточное", false},
    {6, "Неопределенное", false},
    {7, "Неизвестное", true},
};

// Titles of the two lists as the window frames them.
inline constexpr const char* ValveState1Heading = " Состояние крана (список №1) ";
inline constexpr const char* ValveState2Heading = " Состояние крана (список №2)";

constexpr int ValveState1EntryCount = static_cast<int>(std::size(ValveState1Entries));
constexpr int ValveState2EntryCount = static_cast<int>(std::size(ValveState2Entries));

// The entry of list №1 lit for register 2. A code the list does not know is a unit fault
// (entry 0); the hidden entry is never chosen.
constexpr int ValveState1Entry(std::uint16_t reg2) {
    for (int i = 0; i < ValveState1EntryCount; ++i) {
        if (!ValveState1Entries[i].hidden && ValveState1Entries[i].code == reg2)
            return i;
    }
    return 0;
}

// The entry of list №2 lit for register 3: codes 0 to 6 have their own entries; anything
// above selects the hidden entry, so no visible state is lit.
constexpr int ValveState2Entry(std::uint16_t reg3) {
    return reg3 <= StateUndetermined ? static_cast<int>(reg3) : ValveState2EntryCount - 1;
}

} // namespace zdevice
