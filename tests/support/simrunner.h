#pragma once

// How a Windows test under Wine has zrt1-sim run for it by zrt-wine-runner, the Linux program
// that runs the Windows tests. The runner listens on a TCP port of 127.0.0.1, named in the
// tests' environment; each connection stands for one simulator, which the runner stops and
// reaps when the connection closes (the test ended or died).
//
// Requests and answers are lines of text, fields separated by a tab; the runner answers each
// request with "ok" (and a field of data) or "error" and the reason:
//   start ARG...   start zrt1-sim with these arguments ("--com N" makes the line COMn of the
//                  prefix)                                   -> ok PATH (the line's path)
//   pause, resume  SIGSTOP, SIGCONT                          -> ok
//   wait MS        wait up to MS ms for it to end by itself   -> ok STATUS (-1: still running)
//   stop MS        SIGTERM, SIGKILL after MS ms              -> ok STATUS
namespace ztest::simrunner {

// The environment variable that holds the runner's address, "127.0.0.1:PORT".
inline constexpr const char* AddressVariable = "ZRT_SIM_RUNNER";

inline constexpr char Separator = '\t';
inline constexpr const char* Start = "start";
inline constexpr const char* Pause = "pause";
inline constexpr const char* Resume = "resume";
inline constexpr const char* Wait = "wait";
inline constexpr const char* Stop = "stop";
inline constexpr const char* Ok = "ok";
inline constexpr const char* Error = "error";

} // namespace ztest::simrunner
