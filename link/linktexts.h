#pragma once

#include <string>

// Every text the link leaves in LastError, exactly as the operator reads it.
// "СОМ" in the port texts is written with Cyrillic letters.
namespace zlink::texts {

inline const std::string OpenFailedPrefix = "Не удается открыть порт ";
inline const std::string LineSettingsFailed = "Не удается установить параметры СОМ-порта.";
inline const std::string TimeoutsFailed = "Не удается установить таймауты СОМ-порта.";
inline const std::string WriteFailed = "Ошибка записи данных в СОМ-порт.";
inline const std::string ReadFailed = "Ошибка чтения данных из СОМ-порта.";
inline const std::string NoAnswer = "Таймаут ответа блока.";
inline const std::string BadCrc = "Ошибка контрольной суммы в ответе блока.";
inline const std::string UnexpectedAnswer = "Неожиданный ответ блока.";
// A request larger than one standard frame is refused before anything is sent.
inline const std::string BadRequestSize = "Недопустимое число регистров в запросе.";

inline std::string ReadWrongLength(int received, int expected) {
    return "Неожиданный ответ блока, принято " + std::to_string(received) + " байт, ожидалось " +
           std::to_string(expected) + " байт.";
}

inline std::string WriteWrongLength(int received) {
    return "Неожиданный ответ блока (принято " + std::to_string(received) + " ожидалось 8).";
}

} // namespace zlink::texts
