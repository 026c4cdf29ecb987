#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "session/pollcycle.h"
#include "session/statusview.h"
#include "session/strokemeter.h"

// Pieces of output shared by the sub-commands: texts as the window shows them, and the same
// data as JSON.
namespace zcli {

// A group title without the spaces the window frames it with.
std::string Heading(const char* framed);

// Seconds with two decimals and a decimal comma, as Russian text writes them: "6,40".
std::string Seconds(double seconds);

// Milliseconds with one decimal and a decimal comma: "26,2".
std::string Milliseconds(double ms);

// The caption of a step of a stroke as list №1 of the valve state names it ("Доход до КВО").
const char* StepCaption(zsession::StrokeStep step, int direction);
// "Открытие" or "Закрытие", as list №2 of the valve state names the moves.
const char* DirectionCaption(int direction);

// Local wall-clock time with milliseconds: "12:34:56.789".
std::string TimeStamp();

// The DIP word as the window's three fields show it.
std::string DipText(std::uint16_t word);
nlohmann::json DipJson(std::uint16_t word);

nlohmann::json ValveStateJson(int list, std::uint16_t code);
std::string ValveStateText(int list, std::uint16_t code);

nlohmann::json StatusJson(const zsession::StatusView& view);

// Prints a JSON document on one line (for --json output); bytes that are not UTF-8 print as
// U+FFFD.
void PrintJson(const nlohmann::json& doc);

} // namespace zcli
