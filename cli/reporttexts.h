/*
 * Holds the fixed Russian wording of the report subcommand: messages raised while reading record
 * and report-data files, the headings and column captions of the HTML document, the verdict words,
 * and the grounds given for a verdict. Plain constants are used directly by name, while the small
 * builders join caller-supplied pieces with fixed words and punctuation and alter those pieces in
 * no other way. The using directive pulls zcli::texts into this namespace. As a result,
 * reportview.cpp can reach shared words such as UnitHeading, NotSupported, OutOfRange,
 * StopConfirmed or PartialStep as reporttexts::Name, even though they are not defined here.
 */
#pragma once

#include <string>

// The texts of zrt1ctl report: the commissioning document, the reasons of its verdicts, and the
// messages about the files it reads. Captions of parameters, indications, valve states and DIP
// fields come from device/, the unit heading and the range note from cli/clitexts.h.
namespace zcli::reporttexts {

// The document also says what zrt1ctl says elsewhere (the unit heading, the range note), and
// the words it shares with line and stroke-test (health columns, step verdicts, the stop).
using namespace zcli::texts;

// --- reading the files ------------------------------------------------------------------------

// "Файл day1.jsonl, строка 5: "
inline std::string AtLine(const std::string& file, int line) {
    // Returns a prefix that ends in ": ", so a sentence such as NotARecord or TornLastLine can be
    // appended as it is. The line number is printed exactly as passed, with no shift between
    // zero-based and one-based counting.
    return "Файл " + file + ", строка " + std::to_string(line) + ": ";
}
// A whole sentence with its own final period, meant to follow the AtLine prefix.
inline constexpr const char* NotARecord = "это не строка протокола zrt1ctl (--record).";
// Also meant to follow AtLine; it names only the last line of a file, which is reported and
// skipped rather than rejected.
inline constexpr const char* TornLastLine =
    "последняя строка оборвана (запись прервалась) и пропущена.";
// Both values appear verbatim: format is the text found in the file, and known is the single
// format number this reader accepts.
inline std::string UnknownFormat(const std::string& format, int known) {
    return "формат протокола " + format + " не поддерживается (поддерживается " +
           std::to_string(known) + ").";
}
// A record of a known kind whose field is missing or of the wrong type.
inline std::string BadField(const std::string& kind, const std::string& field) {
    // The record kind and the field name are both wrapped in double quotes, so an empty field name
    // still shows as a pair of quotes.
    return "в записи \"" + kind + "\" неверное поле \"" + field + "\".";
}
// A prefix ending in ": " for a detail that follows, like AtLine but without a line number,
// because report data is one JSON document.
inline std::string NotReportData(const std::string& file) {
    return "Файл " + file + ": неверные данные отчета (report --json): ";
}
// The same shape as UnknownFormat, but without the word for a record log, for the report-data
// file.
inline std::string ReportDataFormat(const std::string& format, int known) {
    return "формат " + format + " не поддерживается (поддерживается " + std::to_string(known) +
           ").";
}
// Raised when a report-data file is given together with other files; that input is accepted only
// on its own.
inline constexpr const char* ReportDataAlone =
    "Данные отчета (report --json) читаются одни, без других файлов.";

// --- the document -----------------------------------------------------------------------------

inline constexpr const char* DocumentTitle = "Протокол пусконаладки блоков ZRT-1";
inline constexpr const char* Period = "Период";
inline constexpr const char* SessionsHeading = "Сеансы работы";
inline constexpr const char* SessionStart = "Начало";
inline constexpr const char* SessionEnd = "Конец";
inline constexpr const char* SessionCommand = "Команда";
inline constexpr const char* SessionPort = "Порт";
inline constexpr const char* SessionProgram = "Программа";
// Shown in place of the sessions table when there is no session-start record.
inline constexpr const char* NoSessions = "Записей о начале сеанса нет.";

inline constexpr const char* LineSummaryHeading = "Сводка по линии";
inline constexpr const char* ColumnStrokeTests = "Испытаний хода";
inline constexpr const char* ColumnVerdict = "Заключение";
inline constexpr const char* ColumnGrounds = "Основания";
inline constexpr const char* NoUnits = "В протоколе нет записей о блоках.";
// Reused by the view as the placeholder for any absent value: a missing parameter, a step limit, a
// firmware in the summary, or a latency figure.
inline constexpr const char* NoGrounds = "—";
// Used in a unit's identity block when its firmware version was never read.
inline constexpr const char* Unknown = "нет данных";

inline constexpr const char* SignaturesHeading = "Подписи";
// SignedBy and AcceptedBy become the two signer rows, in that order, through the signers list that
// ReportView sets.
inline constexpr const char* SignedBy = "Пусконаладку выполнил";
inline constexpr const char* AcceptedBy = "Принял";
inline constexpr const char* SignatureHint = "должность, фамилия, подпись";
inline constexpr const char* DateLabel = "Дата";

// Doubles as the word placed before the address in a unit heading when the firmware is unknown,
// and as the subject of the link-lost and link-found events.
inline constexpr const char* IdentityHeading = "Блок";
inline constexpr const char* LineAddress = "Адрес на линии:";
inline constexpr const char* ParametersHeading = "Параметры";
inline constexpr const char* ColumnRegister = "Регистр";
inline constexpr const char* ColumnParameter = "Параметр";
inline constexpr const char* ColumnBefore = "Было";
inline constexpr const char* ColumnAfter = "Стало";
inline constexpr const char* Changed = "изменен";
inline constexpr const char* NoParameters = "Параметры не читались.";
// Takes times that are already formatted, normally both passed through DisplayTime by the view.
inline std::string ParametersReadAt(const std::string& before, const std::string& after) {
    return "Было: " + before + "; стало: " + after + ".";
}

inline constexpr const char* ActionsHeading = "Записи и команды";
inline constexpr const char* ColumnTime = "Время";
inline constexpr const char* ColumnAction = "Действие";
inline constexpr const char* ColumnResult = "Результат";
inline constexpr const char* ParametersWrite = "Запись параметров";
inline constexpr const char* CommandSent = "Команда";
inline constexpr const char* Confirmed = "подтверждено блоком";
inline constexpr const char* NotConfirmed = "не подтверждено";

inline constexpr const char* StrokeHeading = "Испытание хода";
inline constexpr const char* NoStrokeTest = "Испытание хода не проводилось.";
inline constexpr const char* ColumnCycle = "Цикл";
inline constexpr const char* ColumnDirection = "Движение";
inline constexpr const char* ColumnStep = "Шаг";
inline constexpr const char* ColumnSeconds = "Время, с";
inline constexpr const char* ColumnLimit = "Параметр, с";
inline constexpr const char* ColumnStepVerdict = "Оценка";
inline constexpr const char* NoSteps = "Шаги не измерены.";
inline constexpr const char* DiagramCaption = "Шаги цикла";
inline constexpr const char* DiagramLegendMeasured = "измерено";
inline constexpr const char* DiagramLegendLimit = "параметр";
// Prefix of each timeline figure's title, followed by a space and the cycle number.
inline constexpr const char* Cycle = "Цикл";
inline constexpr const char* SecondsUnit = "с";

// How a stroke test ended, by its key in the record.
inline constexpr const char* StrokeEndOk = "Испытание выполнено";
// The view picks StrokeEndOk for the result "ok", this text for "stopped", and StrokeEndFailed for
// any other result, including an empty one.
inline constexpr const char* StrokeEndStopped = "Испытание прервано";
inline constexpr const char* StrokeEndFailed = "Испытание не выполнено";
// Appended after "; " to whichever end text was chosen.
inline std::string CyclesDone(int cycles) {
    return "циклов завершено: " + std::to_string(cycles);
}
// Shown when a stroke test has no end record at all.
inline constexpr const char* NoStrokeEnd = "Запись испытания обрывается: его конец не записан.";

inline constexpr const char* FaultsHeading = "Неисправности и связь";
inline constexpr const char* NoFaults = "Неисправностей не замечено, связь не терялась.";
inline constexpr const char* ColumnFirstSeen = "Впервые";
inline constexpr const char* ColumnLastSeen = "Последний раз";
inline constexpr const char* ColumnGroup = "Группа";
inline constexpr const char* ColumnEvent = "Событие";
inline constexpr const char* ColumnCount = "Раз";
// Replaces a fault's own group for the "lost" and "found" kinds, so both link events fall under
// one group.
inline constexpr const char* LinkGroup = "Связь";
// "Блок не отвечает: Таймаут ответа блока."; "Блок снова отвечает".
inline std::string UnitLostEvent(const std::string& reason) {
    // An empty reason gives only the heading and NotAnswering, with no trailing colon.
    return std::string(IdentityHeading) + " " + NotAnswering +
           (reason.empty() ? std::string() : ": " + reason);
}
inline std::string UnitFoundEvent() {
    return std::string(IdentityHeading) + " " + AnsweringAgain;
}

inline constexpr const char* HealthHeading = "Качество связи";
inline constexpr const char* ColumnMedianMs = "Медиана, мс";
inline constexpr const char* ColumnMaxMs = "Наибольшее, мс";

inline constexpr const char* VerdictHeading = "Заключение";
inline constexpr const char* NoRemarks = "Замечаний нет.";

// --- verdicts ---------------------------------------------------------------------------------

inline constexpr const char* VerdictFit = "годен";
inline constexpr const char* VerdictRemarks = "годен с замечаниями";
inline constexpr const char* VerdictUnfit = "не годен";
inline constexpr const char* VerdictUntested = "не проверен";

// The grounds of a verdict.
inline constexpr const char* GroundNoStrokeTest = "испытание хода не проводилось";
// "Открытие, Доход до КВО: превышено (12,30 с; параметр 10 с)"
inline std::string GroundStep(const std::string& direction, const std::string& step,
                              const std::string& verdict, const std::string& seconds,
                              const std::string& limit) {
    // seconds and limit arrive already formatted as text; this function appends only the unit
    // after each, so decimal commas must be applied by the caller.
    return direction + ", " + step + ": " + verdict + " (" + seconds + " с; параметр " + limit +
           " с)";
}
inline std::string GroundStrokeFailed(const std::string& reason) {
    // An empty reason drops the colon and leaves only the bare phrase; GroundStrokeStopped follows
    // the same rule.
    return "испытание хода не выполнено" + (reason.empty() ? std::string() : ": " + reason);
}
inline std::string GroundStrokeStopped(const std::string& reason) {
    return "испытание хода прервано" + (reason.empty() ? std::string() : ": " + reason);
}
// Not constexpr, because it concatenates the shared StopNotConfirmed text; this inline variable is
// built once during dynamic initialisation and is one object across all translation units.
inline const std::string GroundStopNotConfirmed =
    std::string(StopNotConfirmed) + " блоком: кран мог остаться в движении";
inline constexpr const char* GroundNoStrokeEnd = "запись испытания хода обрывается";
inline constexpr const char* GroundWrittenAfterTest =
    "параметры записаны после последнего испытания хода";
inline constexpr const char* GroundWriteNotConfirmed = "запись параметров не подтверждена блоком";
inline constexpr const char* GroundCommandNotConfirmed = "команда не подтверждена блоком";
// Prefixes the caption of a fault the unit reported.
inline std::string GroundFault(const std::string& caption) {
    return "замечено: " + caption;
}
inline constexpr const char* GroundLost = "связь с блоком терялась";
// The version is printed as a plain decimal integer.
inline std::string GroundFirmware(int firmware) {
    return "версия ПО " + std::to_string(firmware) + " не поддерживается";
}
// Given when the address on the DIP switches differs from the address the unit answered at on the
// line.
inline constexpr const char* GroundDipDiffers = "адрес на DIP-переключателях другой";

} // namespace zcli::reporttexts
