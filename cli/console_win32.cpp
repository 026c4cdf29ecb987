#include "cli/console.h"

#include <cstdlib>
#include <windows.h>

#include <timeapi.h>

// On Windows the stop keys reach the program as console control events, delivered on a thread
// of their own: the handler only raises an event, and the poll pause waits on it. The event
// resets itself when a pause takes it, as sigtimedwait takes a pending signal on POSIX.
namespace zcli {

namespace {

HANDLE stopEvent = nullptr;

BOOL WINAPI onConsoleControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE; // closing the console or logging off: the system's own handling
    SetEvent(stopEvent);
    return TRUE;
}

UINT originalOutputCodePage = 0;

void restoreCodePage() {
    SetConsoleOutputCP(originalOutputCodePage);
}

void endFineTimer() {
    timeEndPeriod(1);
}

HANDLE vtOutput = INVALID_HANDLE_VALUE;
DWORD originalOutputMode = 0;

void restoreOutputMode() {
    SetConsoleMode(vtOutput, originalOutputMode);
}

} // namespace

void PrepareConsole() {
    // The system's timer ticks every 15.6 ms unless a program asks for finer: the pauses
    // between exchanges (2 ms at the line's pace) and the stroke test's timing need 1 ms.
    if (timeBeginPeriod(1) == TIMERR_NOERROR)
        std::atexit(endFineTimer);
    // The texts are UTF-8 and are written as bytes: a console set to UTF-8 shows them, and a
    // file or a pipe receives them unchanged whatever the console's code page. The console
    // belongs to the shell as well, so its code page is given back at exit.
    originalOutputCodePage = GetConsoleOutputCP();
    if (originalOutputCodePage != 0 && originalOutputCodePage != CP_UTF8 &&
        SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreCodePage);
}

bool OutputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool PrepareInPlaceOutput() {
    if (vtOutput != INVALID_HANDLE_VALUE)
        return true;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode))
        return false; // a file or a pipe
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        !SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return false; // a console without the sequences
    vtOutput = out;
    originalOutputMode = mode;
    std::atexit(restoreOutputMode);
    return true;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return 0;
    // The visible window, not the buffer, which is often far wider.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int TerminalRows() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return 0;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

void CatchStopSignals() {
    if (stopEvent)
        return;
    stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr); // auto-reset, not raised
    if (stopEvent)
        SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

bool PollPause(int ms) {
    if (!stopEvent) {
        Sleep(static_cast<DWORD>(ms));
        return true;
    }
    return WaitForSingleObject(stopEvent, static_cast<DWORD>(ms)) == WAIT_TIMEOUT;
}

} // namespace zcli
