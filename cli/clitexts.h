#pragma once

#include <string>

// zrt1ctl's own texts. What it shares with the window (link reasons, write failures, version
// messages) comes from link/linktexts.h and session/sessiontexts.h.
namespace zcli::texts {

inline constexpr const char* NoPort =
    "Порт не задан: в настройках программы нет порта из списка COM1...COM255; укажите --port.";
inline constexpr const char* SearchProgress = "Поиск: адрес ";
inline constexpr const char* Supported = "поддерживается";
inline constexpr const char* NotSupported = "не поддерживается";
inline constexpr const char* Lacking = "нет в этой версии ПО";
inline constexpr const char* OutOfRange = "вне диапазона";
inline constexpr const char* NothingLit = "(ничего)";
inline constexpr const char* ParametersWritten = "Параметры записаны и проверены.";
inline constexpr const char* ReadBackDiffers = "Блок хранит не то, что записано:";
inline constexpr const char* CommandConfirmed = "Команда подтверждена блоком: ";
inline constexpr const char* UnknownParameter = "Неизвестный параметр: ";
inline constexpr const char* ExpectedAssignment = "Ожидается ИМЯ=ЗНАЧЕНИЕ: ";
inline constexpr const char* SetNeedsValues = "Укажите ИМЯ=ЗНАЧЕНИЕ или --load ФАЙЛ.";
inline constexpr const char* FileUnreadable = "Не удается прочитать файл ";
inline constexpr const char* FileNotParameters = "Файл не содержит параметров блока ZRT-1: ";
inline constexpr const char* FileNotWritable = "Не удается записать файл ";
inline constexpr const char* IgnoreExtraHint =
    " Чтобы записать остальные параметры, укажите --ignore-extra.";
inline constexpr const char* WatchStarted = "Наблюдение; Ctrl+C - завершить.";
inline constexpr const char* SummaryHeading = "Итог наблюдения:";

inline std::string ExtraParameters(unsigned firmware) {
    return "Файл содержит параметры, которых нет у блока с версией ПО " + std::to_string(firmware) +
           ":";
}

} // namespace zcli::texts
