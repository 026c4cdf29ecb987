#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/subcommands.h"

// zrt1ctl's command line: its sub-commands and options, and where each value goes. The program
// parses with it; the build reads the same definition for the shell completion and the manual
// page (clidocs.h), so a new command or option shows up there by itself.
namespace zcli {

// The options every sub-command takes, as typed.
struct CommonOptions {
    std::string port;
    std::string address;
    std::optional<std::int32_t> timeout;
    bool json = false;
    bool trace = false;
};

// The names of option values in the help. The completion offers values by them: a port or a
// device path, a unit address, a file, a parameter assignment; a name of the form "a|b|c" is a
// choice of those words.
namespace valuenames {
inline constexpr const char* Port = "COMn|PATH";
inline constexpr const char* Address = "N";
inline constexpr const char* Milliseconds = "MS";
inline constexpr const char* File = "FILE";
inline constexpr const char* Assignment = "NAME=VALUE";
inline constexpr const char* AddressList = "LIST";
inline constexpr const char* Count = "K";
inline constexpr const char* Margin = "MARGIN";
} // namespace valuenames

struct CommandLine {
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App app;
    CommonOptions common;
    std::string saveFile;     // params --save
    SetRequest setRequest;    // set
    std::string watchCommand; // watch --send
    std::string command;      // send
    std::string recordFile;   // --record of line, stroke-test, set and send
    std::string addressList;  // line -a
    StrokeRequest strokeRequest;
    ReportRequest reportRequest;
    CLI::App* scan = nullptr;
    CLI::App* status = nullptr;
    CLI::App* watch = nullptr;
    CLI::App* params = nullptr;
    CLI::App* set = nullptr;
    CLI::App* send = nullptr;
    CLI::App* line = nullptr;
    CLI::App* strokeTest = nullptr;
    CLI::App* report = nullptr;
};

} // namespace zcli
