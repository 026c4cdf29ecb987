#pragma once

#include <string>

// The reasons the link leaves behind for the operator, typed out byte for byte. They are
// literals on purpose and are not taken from the link's own texts: a test that reads the
// expected text from the code cannot notice when the text changes. "СОМ" is written with
// Cyrillic letters, as the operator reads it.
namespace ztest::linkreasons {

// Opening the port.
inline constexpr const char* OpenFailedPrefix = "Не удается открыть порт ";
inline constexpr const char* LineSettingsFailed = "Не удается установить параметры СОМ-порта.";
inline constexpr const char* TimeoutsFailed = "Не удается установить таймауты СОМ-порта.";
// The port itself failed (a hang-up, a vanished device).
inline constexpr const char* WriteFailed = "Ошибка записи данных в СОМ-порт.";
inline constexpr const char* ReadFailed = "Ошибка чтения данных из СОМ-порта.";
// What the unit's answer was.
inline constexpr const char* NoAnswer = "Таймаут ответа блока.";
inline constexpr const char* BadCrc = "Ошибка контрольной суммы в ответе блока.";
inline constexpr const char* UnexpectedAnswer = "Неожиданный ответ блока.";
// A request larger than one standard frame, refused before anything is sent.
inline constexpr const char* BadRequestSize = "Недопустимое число регистров в запросе.";

// A read of 9 registers (23 bytes) answered with 5 bytes, as an exception answer is.
inline constexpr const char* ReadWrongLength5Of23 =
    "Неожиданный ответ блока, принято 5 байт, ожидалось 23 байт.";
// A read of 9 registers (23 bytes) answered with 3 registers (11 bytes).
inline constexpr const char* ReadWrongLength11Of23 =
    "Неожиданный ответ блока, принято 11 байт, ожидалось 23 байт.";
// A read of 23 registers (51 bytes) answered with 5 bytes.
inline constexpr const char* ReadWrongLength5Of51 =
    "Неожиданный ответ блока, принято 5 байт, ожидалось 51 байт.";
// A write answered with 5 bytes (an exception answer) instead of 8.
inline constexpr const char* WriteWrongLength5 = "Неожиданный ответ блока (принято 5 ожидалось 8).";
// A write answered with 7 bytes instead of 8.
inline constexpr const char* WriteWrongLength7 = "Неожиданный ответ блока (принято 7 ожидалось 8).";

// The port could not be opened: a COM port is named by its device path, "\\.\COM1".
inline std::string OpenFailed(const std::string& comPort) {
    return OpenFailedPrefix + std::string("\\\\.\\") + comPort + ".";
}
// ... and a port given as a path by the path itself.
inline std::string OpenFailedPath(const std::string& path) {
    return OpenFailedPrefix + path + ".";
}

} // namespace ztest::linkreasons
