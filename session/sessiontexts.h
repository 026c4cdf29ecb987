#pragma once

#include <string>

// The texts every front end shows for the outcomes of work with a unit, exactly as the
// operator reads them. The link's own reasons are in link/linktexts.h.
namespace zsession::texts {

inline constexpr const char* LinkErrorPrefix = "Ошибка связи с блоком. ";
inline constexpr const char* BadAddressSuffix = " - недопустимый адрес блока.";
inline constexpr const char* BadValueSuffix = " - недопустимое значение.";
inline constexpr const char* SetpointWriteFailed = "Ошибка записи параметров в блок.";
inline constexpr const char* CommandWriteFailed = "Ошибка записи команды управления в блок.";
inline constexpr const char* SearchEndedSuffix = " Поиск завершен.";

// A firmware version above the supported ones; `makerWeb` is where newer programs are.
inline std::string UnsupportedVersion(unsigned version, const std::string& makerWeb) {
    return "Версия ПО блока (" + std::to_string(version) +
           ") не поддерживается. Загрузите более новую версию программы с сайта производителя " +
           makerWeb + ". ";
}

// A firmware version below the supported ones (0).
inline std::string UnknownVersion(unsigned version) {
    return "Неизвестная версия ПО блока (" + std::to_string(version) + ").";
}

} // namespace zsession::texts
