#pragma once

#include <string>

#include "cli/exitcodes.h"
#include "cli/names.h"
#include "device/address.h"
#include "link/modbussession.h"
#include "link/portmap.h"
#include "session/linepoll.h"
#include "session/pollcycle.h"

// zrt1ctl's own texts. What it shares with the window (link reasons, write failures, version
// messages) comes from link/linktexts.h and session/sessiontexts.h. Where a text states a rule
// (the port list, the unit addresses, the default time-out, the poll period, the names), it is
// built from the rule's own constant, so that it follows the rule.
namespace zcli::texts {

// --- the rules as the help texts state them ---------------------------------------------------

// "COM1...COM255"
inline std::string PortRange() {
    return zlink::PortName(1) + "..." + zlink::PortName(zlink::PortCount);
}

// "1...32"
inline std::string AddressRange() {
    return std::to_string(zdevice::FirstUnitAddress) + "..." +
           std::to_string(zdevice::LastUnitAddress);
}

// --- help -------------------------------------------------------------------------------------

inline std::string ProgramHelp() {
    return "zrt1ctl: блоки ZRT-1 из командной строки (поиск, состояние, наблюдение за ходом "
           "крана, параметры, команды).\nКоды завершения: " +
           std::to_string(ExitDone) + " - выполнено, " + std::to_string(ExitNoUnit) +
           " - блок не ответил или отказал, " + std::to_string(ExitBadUsage) +
           " - неверный вызов или значение, " + std::to_string(ExitPortFailed) + " - ошибка порта.";
}

// The words of the help layout, by the parser's name for each.
struct HelpLabel {
    const char* key;
    const char* text;
};
inline constexpr HelpLabel HelpLabels[] = {
    {"Usage", "Использование"}, {"OPTIONS", "ПАРАМЕТРЫ"},       {"SUBCOMMAND", "КОМАНДА"},
    {"SUBCOMMANDS", "КОМАНДЫ"}, {"Positionals", "Аргументы"},   {"REQUIRED", "ОБЯЗАТЕЛЬНО"},
    {"TEXT", "ТЕКСТ"},          {"Excludes", "Несовместимо с"},
};
inline constexpr const char* OptionsGroup = "Параметры";
inline constexpr const char* CommandsGroup = "Команды";
inline constexpr const char* HelpOption = "показать эту справку";
inline constexpr const char* VersionOption = "показать версию программы";

inline std::string ScanHelp() {
    return "опросить адреса " + AddressRange() + " и перечислить ответившие блоки";
}
inline constexpr const char* StatusHelp = "один опрос блока: индикация, состояние крана, счетчики";
inline std::string WatchHelp() {
    return "опрашивать блок каждые " + std::to_string(zsession::PollPeriodMs) +
           " мс, выводить изменения и время хода крана; Ctrl+C - итог и выход";
}
inline constexpr const char* ParamsHelp = "параметры блока с диапазонами и значениями";
inline constexpr const char* SetHelp =
    "проверить и записать параметры одной записью, затем прочитать и сравнить";
inline std::string SendHelp() {
    return "послать команду: " + JoinedCommandNames(", ");
}

inline std::string LineHelp() {
    return "опрашивать по очереди все блоки линии, таблица на месте; Ctrl+C - итог и выход";
}
inline constexpr const char* StrokeTestHelp =
    "перевести кран открытием и закрытием, измерить каждый шаг хода и сравнить с параметрами";
inline constexpr const char* ReportHelp =
    "собрать протоколы --record в один документ HTML (или JSON) для пусконаладки";

inline std::string PortOptionHelp() {
#ifdef _WIN32
    // The system's own COM ports; the device form reaches any of them, above COM9 included.
    const char* how = " или путь к устройству (\\\\.\\COMn)";
#else
    const char* how = " (через карту портов) или путь к устройству";
#endif
    return "порт: " + PortRange() + how + "; по умолчанию порт из настроек программы";
}
inline std::string AddressOptionHelp() {
    return "адрес блока " + AddressRange() + "; по умолчанию адрес из настроек программы";
}
inline std::string TimeoutOptionHelp() {
    return "таймаут порта, мс; по умолчанию из настроек программы (" +
           std::to_string(zlink::DefaultCommTimeoutMs) + ")";
}
inline constexpr const char* JsonOptionHelp = "вывод в JSON";
inline std::string AddressListOptionHelp() {
    return "адреса блоков " + AddressRange() +
           " через запятую, с диапазонами (3,7,12-15); по умолчанию найденные поиском";
}
inline constexpr const char* RecordOptionHelp =
    "дописать в файл протокол (строки JSON) того, что прочитано, записано и измерено";
inline constexpr const char* YesOptionHelp =
    "выполнить: без этого только сказать, что будет сделано";
inline constexpr const char* FirstOptionHelp =
    "первое движение, когда кран не стоит на концевом выключателе";
constexpr int MaxStrokeCycles = 100;
inline constexpr const char* CyclesOptionHelp = "число полных циклов (по умолчанию 1)";
inline constexpr const char* SuggestOptionHelp =
    "предложить пределы: наибольшее измеренное время плюс запас (20% или 2s)";
inline constexpr const char* ReportFilesHelp =
    "файлы протокола --record (или один файл данных report --json)";
inline constexpr const char* ReportOutputHelp = "записать документ в файл; по умолчанию на экран";
inline constexpr const char* ReportJsonHelp = "вывести собранные данные в JSON вместо HTML";
inline constexpr const char* TraceOptionHelp =
    "выводить каждый запрос и ответ на линии в стандартный поток ошибок";
inline constexpr const char* SaveOptionHelp = "записать параметры в файл JSON";
inline std::string AssignmentsHelp() {
    return "ИМЯ=ЗНАЧЕНИЕ; ИМЯ - " + JoinedParameterNames(", ") + " или номер регистра";
}
inline constexpr const char* LoadOptionHelp = "взять значения из файла params --save";
inline constexpr const char* IgnoreExtraOptionHelp =
    "пропустить параметры файла, которых нет у блока";
inline constexpr const char* WatchSendOptionHelp =
    "послать команду после первого опроса и измерить ход";
inline constexpr const char* CommandArgumentHelp = "команда";

// --- what was typed ---------------------------------------------------------------------------

inline constexpr const char* BadPort = "Недопустимый порт: ";
inline constexpr const char* BadTimeout = "Недопустимый таймаут: ";
inline std::string NoPort() {
    return "Порт не задан: в настройках программы нет порта из списка " + PortRange() +
           "; укажите --port.";
}
inline constexpr const char* UnknownParameter = "Неизвестный параметр: ";
inline constexpr const char* ExpectedAssignment = "Ожидается ИМЯ=ЗНАЧЕНИЕ: ";
inline constexpr const char* SetNeedsValues = "Укажите ИМЯ=ЗНАЧЕНИЕ или --load ФАЙЛ.";
inline std::string BadAddressList(const std::string& typed) {
    return "Недопустимый список адресов: " + typed + " (адреса " + AddressRange() + ")";
}
inline constexpr const char* FileUnreadable = "Не удается прочитать файл ";
inline constexpr const char* FileNotParameters = "Файл не содержит параметров блока ZRT-1: ";
inline constexpr const char* FileNotWritable = "Не удается записать файл ";
inline constexpr const char* IgnoreExtraHint =
    " Чтобы записать остальные параметры, укажите --ignore-extra.";

inline std::string ExtraParameters(unsigned firmware) {
    return "Файл содержит параметры, которых нет у блока с версией ПО " + std::to_string(firmware) +
           ":";
}

// --- the unit ---------------------------------------------------------------------------------

// The first line about a unit: "Блок 1, версия ПО 5".
inline std::string UnitHeading(int address, int firmware) {
    return "Блок " + std::to_string(address) + ", версия ПО " + std::to_string(firmware);
}

inline constexpr const char* Supported = "поддерживается";
inline constexpr const char* NotSupported = "не поддерживается";
inline constexpr const char* Lacking = "нет в этой версии ПО";
inline constexpr const char* OutOfRange = "вне диапазона";
inline constexpr const char* NothingLit = "(ничего)";
inline constexpr const char* ParametersWritten = "Параметры записаны и проверены.";
inline constexpr const char* ReadBackDiffers = "Блок хранит не то, что записано:";
inline constexpr const char* CommandConfirmed = "Команда подтверждена блоком: ";

// --- scan -------------------------------------------------------------------------------------

inline constexpr const char* SearchProgress = "Поиск: адрес ";
// A unit that answered the search: "Адрес 7: версия ПО 3".
inline std::string FoundUnit(int address, unsigned firmware) {
    return "Адрес " + std::to_string(address) + ": версия ПО " + std::to_string(firmware);
}
// The DIP word of a unit whose second read failed.
inline constexpr const char* UnknownDip = "DIP: ?";
inline constexpr const char* NoUnitsFound = "Поиск завершен. Блоки ZRT-1 не найдены.";
inline std::string UnitsFound(std::size_t count) {
    return "Поиск завершен. Найдено блоков: " + std::to_string(count) + ".";
}

// A unit whose DIP switches set another address than the one it answered at.
inline std::string DipAddressDiffers(int address, int dipAddress) {
    return "Внимание: блок с адресом " + std::to_string(address) +
           " ответил, но переключатели DIP задают адрес " + std::to_string(dipAddress) + ".";
}

// --- words line, stroke-test and the report share ----------------------------------------------
// One word per thing, whichever of them says it: the terminal's table, the summaries and the
// commissioning document.

// The columns of a unit's line health (exchanges, answers missed, answers with a bad checksum,
// answers of the wrong shape), and the firmware.
inline constexpr const char* ColumnAddress = "Адрес";
inline constexpr const char* ColumnFirmware = "Версия ПО";
inline constexpr const char* ColumnExchanges = "Обменов";
inline constexpr const char* ColumnTimeouts = "Без ответа";
inline constexpr const char* ColumnBadCrc = "Ошибка CRC";
inline constexpr const char* ColumnWrongShape = "Неверный ответ";

// A unit of the line that stopped answering, and one that answers again.
inline constexpr const char* NotAnswering = "не отвечает";
inline constexpr const char* AnsweringAgain = "снова отвечает";

// The verdict of a measured step, by its key in stroke-test's JSON and the record.
struct StepVerdictText {
    const char* key;
    const char* text;
};
inline constexpr StepVerdictText StepVerdicts[] = {
    {"fits", "в норме"},
    {"tight", "мал запас"},
    {"exceeded", "превышено"},
    {"off", "контроль отключен"},
    {"differs", "отличается от заданного"},
};
// The word of a verdict key; an unknown key comes back as it is.
inline std::string StepVerdictWord(const std::string& key) {
    for (const StepVerdictText& v : StepVerdicts)
        if (key == v.key)
            return v.text;
    return key;
}
// A step broken off before its end.
inline constexpr const char* PartialStep = "неполный ход";

// Whether the unit confirmed a "Стоп" sent during a stroke test.
inline constexpr const char* StopConfirmed = "Стоп подтвержден";
inline constexpr const char* StopNotConfirmed = "Стоп не подтвержден";

// --- line -------------------------------------------------------------------------------------

inline std::string LineStarted(std::size_t units) {
    return "Опрос линии, блоков: " + std::to_string(units) + "; Ctrl+C - итог и выход.";
}
// "Блок 7: " before what is told about one unit of a line.
inline std::string UnitPrefix(int address) {
    return "Блок " + std::to_string(address) + ": ";
}
inline std::string UnitLost(const std::string& reason) {
    return std::string(NotAnswering) + " (" + reason + "); повтор каждые " +
           std::to_string(zsession::LineRetryMs / 1000) + " с.";
}
inline const std::string UnitFound = std::string(AnsweringAgain) + ".";
inline std::string AdapterLost(const std::string& reason, const std::string& port) {
    return reason + " Порт " + port + " будет открыт снова, как только появится.";
}
inline std::string AdapterBack(const std::string& port) {
    return "Порт " + port + " снова открыт, опрос линии продолжается.";
}
// The last row of a table taller than the terminal's window.
inline std::string RowsLeftOut(std::size_t rows) {
    return "Не поместилось строк: " + std::to_string(rows) + " (увеличьте окно терминала).";
}
inline std::string AdapterAway(const std::string& port) {
    return "Порт " + port + " недоступен, ожидание...";
}

// The columns of the line's table (with the health columns above).
inline constexpr const char* ColumnValveState = "Состояние крана";
inline constexpr const char* ColumnCommands = "Команд";
inline constexpr const char* ColumnSetpointChanges = "Изменений";
inline constexpr const char* ColumnFailedPolls = "Неудачных";
// The response time: median and largest, in ms.
inline constexpr const char* ColumnResponse = "Ответ, мс";
inline constexpr const char* ColumnPeriod = "Период, мс";
inline constexpr const char* ColumnLastCommand = "Последняя команда";
inline constexpr const char* ColumnIndications = "Нештатные ситуации, блокировка";
// A unit's row before its first accepted poll, and while it is lost.
inline constexpr const char* UnitWaiting = "ожидание ответа";
inline constexpr const char* UnitLostCell = NotAnswering;
// The note under a table that shows indications by number.
inline constexpr const char* LegendHeading = "Индикация по номерам:";
inline constexpr const char* ChangedNote = "Выделено: изменилось с прошлого обновления.";

inline constexpr const char* LineSummaryHeading = "Итог опроса линии:";
inline std::string UnitSummary(int polls, int failed, std::uint32_t exchanges,
                               std::uint32_t timeouts, std::uint32_t badCrc,
                               std::uint32_t wrongShape) {
    return "опросов " + std::to_string(polls) + ", неудачных " + std::to_string(failed) +
           "; обменов " + std::to_string(exchanges) + ", без ответа " + std::to_string(timeouts) +
           ", с ошибкой CRC " + std::to_string(badCrc) + ", с неверным ответом " +
           std::to_string(wrongShape);
}
inline std::string ResponseTimes(const std::string& median, const std::string& max) {
    return "; время ответа: медиана " + median + " мс, наибольшее " + max + " мс";
}

// --- watch ------------------------------------------------------------------------------------

inline constexpr const char* WatchStarted = "Наблюдение; Ctrl+C - завершить.";
inline constexpr const char* SummaryHeading = "Итог наблюдения:";

// One measured step: "Открытие, Доход до КВО: 6,40 с; <caption of the limit> 30 с"; the margin
// or the note that the limit is off follows.
inline std::string Stroke(const std::string& direction, const std::string& step,
                          const std::string& seconds, const std::string& limitCaption, int limit) {
    return direction + ", " + step + ": " + seconds + " с; " + limitCaption + " " +
           std::to_string(limit) + " с";
}
inline std::string Margin(const std::string& seconds) {
    return ", запас " + seconds + " с";
}
inline const std::string LimitOff = " (" + StepVerdictWord("off") + ")";

inline std::string Summary(int polls, int failed) {
    return std::string(SummaryHeading) + " опросов " + std::to_string(polls) + ", неудачных " +
           std::to_string(failed) + ".";
}
// One step of the summary: "  Открытие, Доход до КВО: 2 раз, дольше всего 6,40 с; параметр
// 30 с"; the least margin follows when there is one.
inline std::string StepSummary(const std::string& direction, const std::string& step, int count,
                               const std::string& longest, int limit) {
    return "  " + direction + ", " + step + ": " + std::to_string(count) + " раз, дольше всего " +
           longest + " с; параметр " + std::to_string(limit) + " с";
}
inline std::string LeastMargin(const std::string& seconds) {
    return ", наименьший запас " + seconds + " с";
}

// --- stroke-test ------------------------------------------------------------------------------

inline std::string BadMargin(const std::string& typed) {
    return "Недопустимый запас: " + typed + " (проценты, как 20%, или секунды, как 2s)";
}
inline constexpr const char* StrokeRefused = "Испытание хода невозможно: ";
inline constexpr const char* LocalModeRefusal = "блок в местном режиме управления";
inline constexpr const char* BlockedRefusal = "команды блокированы";
inline constexpr const char* MovingRefusal = "кран движется";
// The valve stands on neither limit switch: the first move has to be named.
inline std::string PositionUnknown(const std::string& state) {
    return "Кран не стоит на концевом выключателе (" + state +
           "); укажите первое движение: --first open или --first close.";
}
// --first names the move to where the valve already stands.
inline std::string FirstMoveGoesNowhere(const std::string& state, const std::string& move) {
    return "Кран уже в положении " + state + "; первое движение может быть только " + move + ".";
}
inline constexpr const char* ValveState = "Кран: ";
// "Испытание хода: Открыть, затем Закрыть; циклов: 2. Кран будет перемещен."
inline std::string StrokePlan(const std::string& first, const std::string& second, int cycles) {
    return "Испытание хода: " + first + ", затем " + second +
           "; циклов: " + std::to_string(cycles) + ". Кран будет перемещен.";
}
inline constexpr const char* StrokePlanLimits = "Параметры блока:";
inline constexpr const char* ConfirmWithYes = "Чтобы выполнить, добавьте --yes.";
inline constexpr const char* StrokeStarted =
    "Испытание хода; Ctrl+C - остановить кран и завершить.";
inline std::string CycleLabel(int cycle) {
    return "Цикл " + std::to_string(cycle) + ". ";
}
// What follows a step and its parameter: " - в норме"; " (неполный ход)".
inline std::string StepVerdictAfter(const std::string& key) {
    return " - " + StepVerdictWord(key);
}
inline const std::string PartialAfter = std::string(" (") + PartialStep + ")";
inline constexpr const char* PauseWait = "Пауза после исполнения команды: ";

// Why a stroke was broken off.
inline constexpr const char* StopRequested = "остановлено оператором (Ctrl+C)";
inline constexpr const char* CommandNotTaken = "блок не подтвердил команду";
inline constexpr const char* MoveNotStarted = "блок не начал движение";
inline constexpr const char* StepTooLong = "шаг длится дольше предела, а блок его не прервал";
inline constexpr const char* OtherSolenoidOn = "включился соленоид обратного направления";
inline constexpr const char* LocalModeOn = "блок перешел в местный режим управления";
inline constexpr const char* BackOnStartSwitch = "кран вернулся на исходный концевой выключатель";
inline constexpr const char* LeftTargetSwitch =
    "кран сошел с концевого выключателя во время дожима";
inline constexpr const char* SolenoidOffOnTheWay = "соленоид выключился до концевого выключателя";
inline constexpr const char* StartedByItself = "кран начал движение без команды";
inline constexpr const char* UnitGaveUp = "блок прервал движение: ";
inline constexpr const char* ResetHint =
    "Чтобы снять защиту блока, пошлите команду reset (Сброс защит).";
inline std::string StrokeBrokenOff(const std::string& why) {
    return "Испытание хода прервано: " + why + ".";
}
inline const std::string StopConfirmedSaid = std::string(StopConfirmed) + ": соленоиды выключены.";
// The stop was not confirmed within `seconds`: not answered, or the solenoid still on.
inline std::string StopNotConfirmedSaid(int seconds) {
    return "ВНИМАНИЕ! " + std::string(StopNotConfirmed) + " за " + std::to_string(seconds) +
           " с: кран может продолжать движение! Остановите его на месте.";
}

inline std::string StrokeSummary(int done, int planned) {
    return "Итог испытания хода: выполнено циклов " + std::to_string(done) + " из " +
           std::to_string(planned) + ".";
}
// One step of the summary: "  Открытие, Доход до КВО: дольше всего 6,40 с; параметр 30 с".
inline std::string StrokeStepSummary(const std::string& direction, const std::string& step,
                                     const std::string& longest, int limit) {
    return "  " + direction + ", " + step + ": дольше всего " + longest + " с; параметр " +
           std::to_string(limit) + " с";
}
inline std::string SuggestHeading(const std::string& margin) {
    return "Предлагаемые пределы (наибольшее время плюс запас " + margin + "), не записаны в блок:";
}
inline constexpr const char* SuggestHowToWrite = "Записать их: ";

} // namespace zcli::texts
