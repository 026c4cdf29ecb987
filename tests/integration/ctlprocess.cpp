#include "tests/integration/ctlprocess.h"

#include "tests/support/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ztest {

CtlProcess::CtlProcess(const std::vector<std::string>& args, bool stderrOnTerminal) {
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return;
    // The child's end of standard error: a pseudo-terminal's slave or a pipe's writing end.
    int errTarget = -1;
    if (stderrOnTerminal) {
        errPipe[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(errPipe[0]);
        unlockpt(errPipe[0]);
        errTarget = open(ptsname(errPipe[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else {
        if (pipe2(errPipe, O_CLOEXEC) != 0)
            return;
        errTarget = errPipe[1];
    }
    m_pid = SpawnChild(ZRT1CTL_PATH, args, SIGKILL,
                       {{outPipe[1], STDOUT_FILENO}, {errTarget, STDERR_FILENO}});
    close(outPipe[1]);
    close(errTarget);
    m_out = outPipe[0];
    m_err = errPipe[0];
}

CtlProcess::~CtlProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        close(m_out);
    if (m_err >= 0)
        close(m_err);
}

void CtlProcess::collect(int timeoutMs) {
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? m_result.out : m_result.err).append(buffer, static_cast<std::size_t>(n));
        } else {
            // End of the stream (or a pseudo-terminal whose last user went): stop watching it.
            close(fds[i].fd);
            (i == 0 ? m_out : m_err) = -1;
        }
    }
}

bool CtlProcess::waitForOutput(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_result.out.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || (m_out < 0 && m_err < 0))
            return false;
        collect(20);
    }
    return true;
}

void CtlProcess::signal(int sig) {
    if (m_pid > 0)
        kill(m_pid, sig);
}

CtlResult CtlProcess::finish(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        collect(20);
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_result.status = ShellStatus(status);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            m_result.status = -1;
        }
    }
    // What is still in the pipes after the end.
    for (int i = 0; i < 50 && (m_out >= 0 || m_err >= 0); ++i)
        collect(20);
    return m_result;
}

CtlResult RunCtl(const std::vector<std::string>& args, int timeoutMs) {
    CtlProcess p(args);
    return p.finish(timeoutMs);
}

} // namespace ztest
