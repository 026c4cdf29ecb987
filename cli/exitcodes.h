#pragma once

// The exit status of zrt1ctl, for scripts.
namespace zcli {

constexpr int ExitDone = 0;
constexpr int ExitNoUnit = 1;   // the unit did not answer, or refused
constexpr int ExitBadUsage = 2; // bad usage or value; nothing was written
constexpr int ExitPortFailed = 3;

} // namespace zcli
