/*
 * Runs the project's programs as child processes of a test. SpawnChild forks and execs with the
 * given descriptor redirects and a signal the child gets when this process dies. RunToEnd spawns
 * through it with two pipes and reads stdout and stderr until both close or ten seconds pass. It
 * then kills the child if needed, reaps it, and turns the wait status into a shell-style code with
 * ShellStatus.
 */
#include "tests/support/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ztest {

pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args, int deathSignal,
                 std::initializer_list<Redirect> redirects) {
    // Everything the child needs is made before the fork: between fork and exec it may only
    // make async-signal-safe calls.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, deathSignal);
        // The parent may have gone before the death signal was asked for.
        if (getppid() != parent)
            _exit(127);
        // The pipe ends carry O_CLOEXEC and vanish at exec, while the dup2 copies lack that flag
        // and survive.
        for (const Redirect& r : redirects)
            dup2(r.from, r.target);
        // execve does no PATH search, so `program` must be a path. On failure the child leaves
        // through _exit(127), skipping the exit handlers inherited from the parent.
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    return pid;
}

int ShellStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

Ended RunToEnd(const std::string& program, const std::vector<std::string>& args) {
    Ended ended;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return ended;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return ended;
    }
    const pid_t pid =
        SpawnChild(program, args, SIGKILL, {{out[1], STDOUT_FILENO}, {err[1], STDERR_FILENO}});
    // The parent closes its write ends so that read returns 0 once the child's copies close.
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&ended.out, &ended.err};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid > 0 && (fds[0].fd >= 0 || fds[1].fd >= 0) &&
           std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    const bool gone = fds[0].fd < 0 && fds[1].fd < 0; // both streams closed at its end
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    if (pid > 0) {
        if (!gone)
            kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A killed child keeps status -1 instead of the 137 that ShellStatus would give for
        // SIGKILL.
        if (gone)
            ended.status = ShellStatus(status);
    }
    return ended;
}

} // namespace ztest
