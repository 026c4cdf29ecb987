#include "tests/support/childprocess.h"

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
        for (const Redirect& r : redirects)
            dup2(r.from, r.target);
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

} // namespace ztest
