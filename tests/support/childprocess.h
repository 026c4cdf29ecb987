#pragma once
// Starting one of the project's programs as a child process of a test.
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ztest {

// A descriptor of this process that becomes descriptor `target` of the child.
struct Redirect {
    int from;
    int target;
};

// Starts `program` with `args` and this process's environment. The child gets `deathSignal`
// when this process goes, so that a test that dies before its destructors run (an abort, a
// sanitizer report) leaves no process behind. Returns the child's id, or -1 with errno set.
pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args, int deathSignal,
                 std::initializer_list<Redirect> redirects);

// A program run to its end with its standard output and error collected. One that has not ended
// after ten seconds is killed: a command line that should have ended it did not.
struct Ended {
    int status = -1; // as ShellStatus; -1 when it had to be killed
    std::string out;
    std::string err;
};
Ended RunToEnd(const std::string& program, const std::vector<std::string>& args);

// A wait status as a shell reports it: the exit status, 128 + the signal that ended the process,
// or -1 when it has not ended.
int ShellStatus(int waitStatus);

} // namespace ztest
