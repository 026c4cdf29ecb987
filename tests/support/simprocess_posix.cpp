/*
 * Runs the simulator as a child of the test on a POSIX system. The constructor spawns it with its
 * standard output on a pipe, then reads that pipe up to the first line end, which holds the line's
 * path. waitExit polls waitpid without blocking, while stop, pause and resume send signals to the
 * pid. m_pid is -1 once the child has been reaped or never started; m_status then keeps the last
 * status, so later calls to stop or waitExit return it without waiting. The destructor stops and
 * reaps the child before closing the pipe.
 */
#include "tests/support/simprocess.h"

#include "tests/support/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ztest {
namespace {

using Clock = std::chrono::steady_clock;

} // namespace

SimProcess::SimProcess(const std::vector<std::string>& args, int startTimeoutMs) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // The simulator must not outlive a test that dies before its destructors run: the kernel
    // sends it SIGTERM when this process goes.
    m_pid = SpawnChild(ZRT1_SIM_PATH, args, SIGTERM, {{pipeFds[1], STDOUT_FILENO}});
    // errno is saved here, before close can change it.
    const int spawnErrno = errno;
    // The parent drops its copy of the write end, so that the read end sees end of file once the
    // child's output closes.
    close(pipeFds[1]);
    m_stdout = pipeFds[0];
    if (m_pid < 0) {
        m_pid = -1;
        m_error = std::string("fork: ") + std::strerror(spawnErrno);
        return;
    }

    // Everything up to the first newline is the path.
    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(startTimeoutMs);
    // Bytes that arrive after the newline in the same read stay only in the local line, which is
    // discarded.
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            m_error = "no path from zrt1-sim in time";
            return;
        }
        pollfd pfd{m_stdout, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
            m_error = std::string("poll: ") + std::strerror(errno);
            return;
        }
        // revents 0 means the poll timed out or was interrupted, so the loop goes back and
        // rechecks the deadline.
        if (pfd.revents == 0)
            continue;
        char buffer[256];
        const ssize_t n = read(m_stdout, buffer, sizeof buffer);
        // A read of 0 means the child's output closed before any newline came.
        if (n <= 0) {
            m_error = "zrt1-sim ended before it told its path";
            return;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    m_path = line.substr(0, line.find('\n'));
}

SimProcess::~SimProcess() {
    stop();
    if (m_stdout >= 0)
        close(m_stdout);
}

int SimProcess::waitExit(int timeoutMs) {
    if (m_pid < 0)
        return m_status;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno != EINTR)) {
            // The reaped status is kept and m_pid is cleared, so later calls return it without
            // waiting. A waitpid error other than EINTR ends tracking in the same way, with status
            // -1.
            m_status = r == m_pid ? ShellStatus(status) : -1;
            m_pid = -1;
            return m_status;
        }
        // The child is still running, so -1 is returned and m_pid stays set, letting a later call
        // reap it.
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int SimProcess::stop(int graceMs) {
    if (m_pid < 0)
        return m_status;
    kill(m_pid, SIGTERM);
    kill(m_pid, SIGCONT); // a paused simulator takes its SIGTERM only once it runs again
    // m_pid < 0 here means waitpid failed, so there is nothing left to kill.
    if (waitExit(graceMs) >= 0 || m_pid < 0)
        return m_status;
    kill(m_pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this long wait serves only as an upper bound.
    waitExit(60000);
    return m_status;
}

bool SimProcess::pause() {
    // The m_pid > 0 check keeps kill from ever receiving -1, which would signal every process the
    // user is allowed to signal.
    return m_pid > 0 && kill(m_pid, SIGSTOP) == 0;
}

bool SimProcess::resume() {
    return m_pid > 0 && kill(m_pid, SIGCONT) == 0;
}

} // namespace ztest
