#pragma once
// The two options the window answers on its command line, as GNU programs do. Every other
// argument is left to Qt, as it always was.
#include <optional>
#include <string>

namespace zapp {

// The text that --help or --version (whichever comes first) asks for; the program prints it
// and ends before it makes a window, so neither needs a display. Nothing when the window is
// to start.
std::optional<std::string> CommandLineAnswer(int argc, const char* const* argv);

} // namespace zapp
