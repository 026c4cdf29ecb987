#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <sys/types.h>
#endif

// A zrt1-sim process for one test: started with the given arguments, its line's path taken
// from the first line of its output, and stopped (SIGTERM, then SIGKILL after a grace period)
// and reaped when the object goes, so no test leaves a process behind.
//
// On Linux the test starts the simulator itself (simprocess_posix.cpp). A Windows test under
// Wine cannot start, signal or wait for a Linux program, so there the simulator is run by
// zrt-wine-runner on the Linux side, on the test's request (simprocess_win32.cpp): "--com N"
// then maps the line as COMn of the Wine prefix, and files named by "--log", "--link" and
// "--device" are files of the Windows side.
namespace ztest {

class SimProcess {
  public:
    // Starts the simulator and waits up to `startTimeoutMs` for the path of its line.
    explicit SimProcess(const std::vector<std::string>& args = {}, int startTimeoutMs = 5000);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // True once the path has been read; otherwise error() says why not.
    bool started() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    const std::string& error() const { return m_error; }
#if !defined(_WIN32)
    pid_t pid() const {
        return m_pid;
    }
#endif

    // Waits up to `timeoutMs` for the process to end by itself. Returns its exit status, the
    // signal number + 128 when a signal ended it, or -1 when it is still running.
    int waitExit(int timeoutMs);
    // Asks it to stop (SIGTERM) and waits; SIGKILL after `graceMs`. Returns as waitExit does.
    int stop(int graceMs = 3000);

    // Freezes the simulator (SIGSTOP) until resume() (SIGCONT): a unit that has gone silent.
    // It reads nothing meanwhile, so requests sent to it wait on its line and are answered
    // late, after resume(). False when the simulator could not be reached.
    bool pause();
    bool resume();

    // The lines of a --log file as written so far.
    static std::vector<std::string> ReadLines(const std::string& file);
    // Waits up to `timeoutMs` until the --log file holds at least `count` lines that start a
    // frame of `kind` ("rx", "tx", ...); returns those frames' hex bytes ("01 03 00 ...").
    static std::vector<std::string> WaitForFrames(const std::string& file, const std::string& kind,
                                                  std::size_t count, int timeoutMs);

  private:
#if defined(_WIN32)
    // The request to the runner and its answer ("ok" and the rest of the line, or "").
    bool ask(const std::string& request, std::string& answer, int timeoutMs);
    std::uintptr_t m_socket; // a SOCKET, the connection to zrt-wine-runner for this simulator
#else
    pid_t m_pid = -1;
    int m_stdout = -1;
#endif
    int m_status = -1;
    std::string m_path;
    std::string m_error;
};

} // namespace ztest
