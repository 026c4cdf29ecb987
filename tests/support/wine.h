#pragma once

#include <string>

// Wine as the tests see it: whether they run under it, for the few checks that only a real
// Windows can show, and the Linux names of the files of the Windows side.
namespace ztest {

// True when this Windows program runs under Wine; false on Windows itself and on every other
// system.
bool RunsUnderWine();

#if defined(_WIN32)
// The Linux name of a file or folder given by its Windows name ("C:\users\...\sim.log"); empty
// when there is none (not under Wine). The file need not exist.
std::string WineUnixPath(const std::string& windowsPath);
#endif

} // namespace ztest
