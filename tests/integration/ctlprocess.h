#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// zrt1ctl run as a real process: its standard output and error collected, its exit status
// taken, signals sent to it by its process id. Standard error can be a pseudo-terminal, to
// see what the program shows on a terminal only.
namespace ztest {

struct CtlResult {
    int status = -1; // exit status; 128 + signal when a signal ended it; -1 when it hung
    std::string out;
    std::string err;
};

class CtlProcess {
  public:
    explicit CtlProcess(const std::vector<std::string>& args, bool stderrOnTerminal = false);
    ~CtlProcess();
    CtlProcess(const CtlProcess&) = delete;
    CtlProcess& operator=(const CtlProcess&) = delete;

    // Collects output until standard output holds `text` or `timeoutMs` has passed.
    bool waitForOutput(const std::string& text, int timeoutMs);
    void signal(int sig);
    // Waits up to `timeoutMs` for the end (killing it after that) and returns everything.
    CtlResult finish(int timeoutMs);
    const std::string& out() const { return m_result.out; }

  private:
    void collect(int timeoutMs);

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    CtlResult m_result;
};

CtlResult RunCtl(const std::vector<std::string>& args, int timeoutMs = 60000);

} // namespace ztest
