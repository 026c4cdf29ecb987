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

// Why a connection ends on a refused version: unknown for 0, unsupported above the supported
// ones, with the maker's site where newer programs are.
inline std::string VersionRefused(unsigned version) {
    return version == 0 ? UnknownVersion(version) : UnsupportedVersion(version, ZRT_MAKER_WEB);
}

// A link failure as the operator reads it: once a poll of the connection has been accepted, the
// reason is said to be a failure of the link with the unit.
inline std::string LinkError(const std::string& reason, bool dataValid) {
    return dataValid ? LinkErrorPrefix + reason : reason;
}

} // namespace zsession::texts
