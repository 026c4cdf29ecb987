#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A zrt1-sim process for one test: started with the given arguments, its line's path taken
// from the first line of its output, and stopped (SIGTERM, then SIGKILL after a grace period)
// and reaped when the object goes, so no test leaves a process behind.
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
    pid_t pid() const { return m_pid; }

    // Waits up to `timeoutMs` for the process to end by itself. Returns its exit status, the
    // signal number + 128 when a signal ended it, or -1 when it is still running.
    int waitExit(int timeoutMs);
    // Asks it to stop (SIGTERM) and waits; SIGKILL after `graceMs`. Returns as waitExit does.
    int stop(int graceMs = 3000);

    // The lines of a --log file as written so far.
    static std::vector<std::string> ReadLines(const std::string& file);
    // Waits up to `timeoutMs` until the --log file holds at least `count` lines that start a
    // frame of `kind` ("rx", "tx", ...); returns those frames' hex bytes ("01 03 00 ...").
    static std::vector<std::string> WaitForFrames(const std::string& file, const std::string& kind,
                                                  std::size_t count, int timeoutMs);

  private:
    pid_t m_pid = -1;
    int m_status = -1;
    int m_stdout = -1;
    std::string m_path;
    std::string m_error;
};

} // namespace ztest
