#pragma once

// What zrt1ctl needs from the console it runs in, one back end per system:
// console_posix.cpp (signals) and console_win32.cpp (console control handler, code page).
namespace zcli {

// Makes the console show the program's UTF-8 texts; what goes to a file or a pipe stays the
// same UTF-8 bytes. Call once at start.
void PrepareConsole();

// Makes the stop keys (Ctrl+C; on POSIX also SIGTERM, on Windows also Ctrl+Break) end the
// next PollPause instead of the program, so that the work can end in order; call once before
// the first pause that should see them. A stop that comes while no pause runs ends the next one
// at once.
void CatchStopSignals();

// True when standard output is a terminal that takes the VT100 sequences by which a table is
// redrawn in place (cursor up, erase line). On Windows this switches the console's
// virtual-terminal processing on, and gives the console its mode back at exit.
bool PrepareInPlaceOutput();

// True when standard output is a terminal (a console on Windows), not a file or a pipe.
bool OutputIsTerminal();

// The width of the terminal or console that standard output shows on, in characters; 0 when
// it is not one (a file or a pipe) or the system does not tell.
int TerminalColumns();
// The rows of the terminal's visible window; 0 when unknown.
int TerminalRows();

// Sleeps for the poll period; false when a stop came in meanwhile (or before, since the last
// pause that saw one). PollPause(0) only asks whether a stop came.
bool PollPause(int ms);

} // namespace zcli
