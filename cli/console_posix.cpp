#include "cli/console.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/ioctl.h>
#include <unistd.h>

// On POSIX the stop keys are SIGINT and SIGTERM, kept blocked and taken with sigtimedwait, so
// that a signal during a transaction stays pending until the next pause; the terminal shows
// UTF-8 as it is.
namespace zcli {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void PrepareConsole() {}

bool OutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

bool PrepareInPlaceOutput() {
    const char* term = std::getenv("TERM");
    return OutputIsTerminal() && term && *term && std::strcmp(term, "dumb") != 0;
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

int TerminalRows() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_row;
}

void CatchStopSignals() {
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool PollPause(int ms) {
    const sigset_t set = stopSignals();
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // A signal that came during a transaction is pending and ends the wait at once.
    return sigtimedwait(&set, nullptr, &left) < 0;
}

} // namespace zcli
