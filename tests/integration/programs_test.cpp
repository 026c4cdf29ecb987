// What every program of the package answers on its command line, as GNU programs do: --version
// with the values of its own version block (those of the About box) and --help with its usage,
// each on standard output with status 0, at once and without a port or a display.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/childprocess.h"
#include "utils/extfileutils.h"

namespace {

struct Program {
    const char* path;
    const char* name;
    const char* usage;    // a line its --help holds
    const char* original; // the file name its version block gives
};

std::vector<Program> Programs() {
    std::vector<Program> programs = {
        {ZRT1CTL_PATH, "zrt1ctl", "Использование: zrt1ctl [ПАРАМЕТРЫ] КОМАНДА\n", "zrt1ctl"},
        {ZRT1_SIM_PATH, "zrt1-sim", "Usage: zrt1-sim [OPTION]...\n", "zrt1-sim"},
    };
#ifdef ZRT1SETUP_PATH
    programs.push_back(
        {ZRT1SETUP_PATH, "ZRT1Setup", "Использование: ZRT1Setup [--help | --version]\n",
         "ZRT1Setup.exe"});
#endif
    return programs;
}

TEST(Programs, AnswerVersionAndHelpWithoutADisplay) {
    // A window that tried to open here would fail: no display, and a platform that needs one.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string version = std::string(" ") + ZRT_TEST_VERSION + "\n" + ZRT_TEST_COPYRIGHT +
                                "\n" + ZRT_TEST_WEB + "\n";
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        const ztest::Ended v = ztest::RunToEnd(p.path, {"--version"});
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.out, p.name + version);
        EXPECT_EQ(v.err, "");

        const ztest::Ended h = ztest::RunToEnd(p.path, {"--help"});
        EXPECT_EQ(h.status, 0);
        EXPECT_NE(h.out.find(p.usage), std::string::npos) << h.out;
        EXPECT_NE(h.out.find("--version"), std::string::npos) << h.out;
        EXPECT_EQ(h.err, "");

        // Each block names its own program, not the window.
        EXPECT_EQ(GetVersionStr(p.path, "InternalName", ""), p.name);
        EXPECT_EQ(GetVersionStr(p.path, "OriginalFilename", ""), p.original);
    }
}

} // namespace
