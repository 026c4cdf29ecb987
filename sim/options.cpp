#include "sim/options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <type_traits>

#include "device/registers.h"
#include "link/portmap.h"
#include "parse/texttoint.h"

namespace zsim {
namespace {

std::optional<double> Number(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> Integer(const std::string& text, long long low, long long high) {
    const auto value = zparse::TextToInt(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return *value;
}

// Readers of an option's value into its place in the options; each says whether the value is
// valid, and leaves its place alone when it is not.
using Reader = std::function<bool(const std::string&)>;

Reader Text(std::string& field) {
    return [&field](const std::string& value) {
        if (value.empty())
            return false;
        field = value;
        return true;
    };
}

template <typename T> Reader Whole(T& field, long long low, long long high) {
    return [&field, low, high](const std::string& value) {
        const auto n = Integer(value, low, high);
        if (!n)
            return false;
        field = static_cast<T>(*n);
        return true;
    };
}

bool Positive(double x) {
    return x > 0;
}
bool Probability(double x) {
    return x >= 0 && x <= 1;
}

Reader Real(double& field, bool (*valid)(double)) {
    return [&field, valid](const std::string& value) {
        const auto n = Number(value);
        if (!n || !valid(*n))
            return false;
        field = *n;
        return true;
    };
}

// A command line that cannot be followed, and what to tell the user about it.
struct BadCommandLine {
    std::string message;
};

// An option that takes a value: `take` reads the value into the options and says whether it is
// valid. Each value is read as soon as it is parsed, so the first fault on the line is the one
// told.
void AddValue(CLI::App& app, const std::string& name, Reader take) {
    app.add_option_function<std::string>(name,
                                         [name, take](const std::string& value) {
                                             if (!take(value))
                                                 throw BadCommandLine{"invalid value '" + value +
                                                                      "' for " + name};
                                         })
        ->trigger_on_parse();
}

// An option without a value that sets `flag`; whatever CLI11 makes of "--name=x" is ignored
// here (FirstDeparture deals with it).
const CLI::Option* AddSwitch(CLI::App& app, const std::string& names, bool& flag) {
    return app
        .add_option(names,
                    [&flag](const CLI::results_t&) {
                        flag = true;
                        return true;
                    })
        ->expected(0)
        ->trigger_on_parse();
}

// ADDR[:VER]; an address given before is a fault of its own.
bool AddUnit(const std::string& value, std::vector<UnitSpec>& units) {
    const auto colon = value.find(':');
    const auto address = Integer(value.substr(0, colon), 1, 247);
    std::optional<long long> version = 5;
    if (colon != std::string::npos)
        version = Integer(value.substr(colon + 1), 0, 65535);
    if (!address || !version)
        return false;
    for (const UnitSpec& u : units) {
        if (u.address == *address)
            throw BadCommandLine{"address " + std::to_string(*address) + " given twice"};
    }
    units.push_back({static_cast<int>(*address), static_cast<unsigned>(*version)});
    return true;
}

// REG=VALUE
bool AddPreset(const std::string& value, std::vector<Preset>& presets) {
    const auto eq = value.find('=');
    if (eq == std::string::npos)
        return false;
    const auto reg = Integer(value.substr(0, eq), 0, zdevice::RegisterCount - 1);
    const auto v = Integer(value.substr(eq + 1), 0, 65535);
    if (!reg || !v)
        return false;
    presets.push_back({static_cast<int>(*reg), static_cast<std::uint16_t>(*v)});
    return true;
}

std::optional<int> Address(const std::string& text) {
    const auto address = Integer(text, 1, 247);
    if (!address)
        return std::nullopt;
    return static_cast<int>(*address);
}

// ADDR=S; a unit given before is a fault of its own.
bool AddTravel(const std::string& value, std::vector<UnitTravel>& travels) {
    const auto eq = value.find('=');
    if (eq == std::string::npos)
        return false;
    const auto address = Address(value.substr(0, eq));
    const auto seconds = Number(value.substr(eq + 1));
    if (!address || !seconds || !Positive(*seconds))
        return false;
    for (const UnitTravel& t : travels) {
        if (t.address == *address)
            throw BadCommandLine{"address " + std::to_string(*address) +
                                 " given twice for --travel-at"};
    }
    travels.push_back({*address, *seconds});
    return true;
}

Reader AddressList(std::vector<int>& addresses) {
    return [&addresses](const std::string& value) {
        const auto address = Address(value);
        if (!address)
            return false;
        addresses.push_back(*address);
        return true;
    };
}

// What is wrong when an option names a unit that is not on the line; empty when none does.
std::string UnknownUnit(const Options& o) {
    const auto known = [&o](int address) {
        for (const UnitSpec& u : o.units) {
            if (u.address == address)
                return true;
        }
        return false;
    };
    const auto fault = [](int address, const char* option) {
        return "no unit at address " + std::to_string(address) + " for " + option;
    };
    for (const UnitTravel& t : o.travelAt) {
        if (!known(t.address))
            return fault(t.address, "--travel-at");
    }
    for (const int a : o.localUnits) {
        if (!known(a))
            return fault(a, "--local");
    }
    for (const int a : o.stuckUnits) {
        if (!known(a))
            return fault(a, "--stuck");
    }
    return {};
}

struct Departure {
    int index;           // of the argument in argv; argc when there is none
    std::string message; // what is wrong with it
};

// The first argument that CLI11 would read otherwise than this program always has. Short options
// do not combine ("-hx" is not -h and -x); "--name=" gives an empty value (CLI11 would take the
// next argument instead); and a switch takes no value, though asking for help never fails.
Departure FirstDeparture(const CLI::App& app, const CLI::Option* help, int argc,
                         const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break; // CLI11 leaves it and all after it over: an unknown option
        if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' &&
            app.get_option_no_throw(arg.substr(0, 2)) != nullptr)
            return {i, "unknown option '" + arg + "'"};
        if (arg.rfind("--", 0) != 0)
            continue;
        const auto eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option == nullptr)
            continue; // CLI11 leaves it over: an unknown option
        const bool takesValue = option->get_expected_max() > 0;
        if (eq == std::string::npos) {
            if (takesValue)
                ++i; // the next argument is the value, whatever it looks like
        } else if (takesValue && eq + 1 == arg.size()) {
            return {i, "invalid value '' for " + name};
        } else if (!takesValue && option != help) {
            return {i, "option " + name + " takes no value"};
        }
    }
    return {argc, {}};
}

} // namespace

const char* HelpText() {
    return R"(Usage: zrt1-sim [OPTION]...
A simulated ZRT-1 valve control unit: a Modbus RTU slave (19200 baud, 8N1) on a
pseudo-terminal of its own (or on --device). The first line of standard output is the path
of the line.
Without options: one unit at address 1 with firmware version 5, running until SIGINT or
SIGTERM.

Line:
  --device PATH        serve this serial device instead of a new pseudo-terminal
  --link PATH          also make PATH a symbolic link to the line (repeatable)
  --com N              link the line into the port map as COMN (N 1..255):
                       $XDG_CONFIG_HOME/Norvant/ZRT1Setup/ports/COMN (default ~/.config)
                       Links are removed at exit.
  --gap MS             silence that ends an incomplete frame, in ms (default 3)

Units:
  --unit ADDR[:VER]    a unit at address ADDR (1..247) with firmware VER (0..65535,
                       default 5); repeat for several units on one line. Units below
                       firmware 4 have registers 0..21, the others 0..22.
  --set REG=VALUE      preset register REG (0..22) of every unit to VALUE (0..65535;
                       decimal, or hexadecimal after $, x or 0x), after the defaults
  --travel S           stroke time of the valve, end to end, in unit seconds (default 10);
                       leaving a limit switch takes a tenth of it
  --travel-at ADDR=S   stroke time of the unit at ADDR only, instead of --travel
                       (repeatable)
  --local ADDR         the unit at ADDR is in local control: it does not carry out open
                       and close from the line (the write is confirmed, nothing moves or
                       counts; stop and reset still act) and, from firmware 3, shows it in
                       register 1 bit 15 (repeatable). A preset of bit 15 at firmware 3 and
                       up means the same.
  --stuck ADDR         the valve of the unit at ADDR leaves its limit switch but never
                       reaches the other one, so the reach time (register 15 or 16) runs
                       out (repeatable)
  --time-scale X       the units' clock runs X times faster than real time (default 1)

Faults and timing:
  --delay MS           answer MS milliseconds late
  --drop P             leave an answer out with probability P (0..1); the request still acts
  --bad-crc P          corrupt the CRC of an answer with probability P (0..1)
  --seed N             seed of the random choices of --drop and --bad-crc
  --hangup-after N     answer N requests, then hang up the line when the next one comes in
                       (the pseudo-terminal is closed: the master sees a port failure)
                       and exit
  --refuse-writes      answer every parameter write (function 16 from register 1 on) with
                       exception 4, as a unit whose parameters are locked; commands still act
  --pace               send answers at the byte rate of 19200 baud (about 0.52 ms a byte)
  --max-seconds S      exit after S seconds

Record:
  --log FILE           one line per frame, written at once:
                         <ms since start> <kind> <bytes in hex, space separated>
                       kinds: rx (a request with a good CRC, any address), rx-junk (bytes
                       cast off: bad CRC, truncated, noise), tx (an answer as sent),
                       tx-dropped (an answer left out by --drop)
                       e.g. "123 rx 01 03 00 00 00 09 85 CC"
  --edge-log FILE      the units' true moments, one line per event, written at once:
                         <seconds> <address> <kind> <value>
                       <seconds>: the model's moment of the event in real seconds since the
                       start (6 decimals); kinds: command <word> (a command carried out),
                       io 0x<hhhh> (register 1 changed), abnormal 0x<hhhh> (register 4),
                       state <reg2> <reg3> (registers 2 and 3)
                       e.g. "3.250000 4 command 1", "3.250000 4 io 0x0016"
  -h, --help           show this text
      --version        show the version and exit

Default registers of a unit: 1 = КВЗ on and 24 V supply (0x0006), 2 = 3 = 1 (closed),
5 = valve closed (0x1000), 8 = the firmware version, 11 = the address on the DIP switches
(32 as 0), 13..20 = 10, 10, 30, 30, 2, 2, 5, 100, all others 0.
Commands in register 0: 1 open, 2 close, 4 stop, 8 reset protections.
Exit status: 0 after a signal, --max-seconds or a hang-up; 1 when the line cannot be set
up; 2 for a bad option or value.
)";
}

ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    CLI::App app;
    app.set_help_flag(); // -h and --help are a switch below; main prints HelpText()
    app.allow_extras();  // arguments it does not know are told here, in this program's words

    const CLI::Option* help = AddSwitch(app, "-h,--help", o.help);
    AddSwitch(app, "--pace", o.pace);
    AddSwitch(app, "--refuse-writes", o.refuseWrites);
    AddSwitch(app, "--version", o.version);

    AddValue(app, "--device", Text(o.device));
    AddValue(app, "--link", [&o](const std::string& value) {
        if (value.empty())
            return false;
        o.links.push_back(value);
        return true;
    });
    AddValue(app, "--com", Whole(o.com, 1, zlink::PortCount));
    AddValue(app, "--gap", Whole(o.gapMs, 1, 10000));
    AddValue(app, "--unit", [&o](const std::string& value) { return AddUnit(value, o.units); });
    AddValue(app, "--set", [&o](const std::string& value) { return AddPreset(value, o.presets); });
    AddValue(app, "--travel", Real(o.strokeSeconds, Positive));
    AddValue(app, "--travel-at",
             [&o](const std::string& value) { return AddTravel(value, o.travelAt); });
    AddValue(app, "--local", AddressList(o.localUnits));
    AddValue(app, "--stuck", AddressList(o.stuckUnits));
    AddValue(app, "--time-scale", Real(o.timeScale, Positive));
    AddValue(app, "--delay", Whole(o.delayMs, 0, 600000));
    AddValue(app, "--drop", Real(o.dropProbability, Probability));
    AddValue(app, "--bad-crc", Real(o.badCrcProbability, Probability));
    AddValue(app, "--seed", [&o](const std::string& value) {
        if (!Whole(o.seed, 0, 2147483647)(value))
            return false;
        o.seeded = true;
        return true;
    });
    AddValue(app, "--hangup-after", Whole(o.hangupAfter, 0, 2147483647));
    AddValue(app, "--max-seconds", Real(o.maxSeconds, Positive));
    AddValue(app, "--log", Text(o.logFile));
    AddValue(app, "--edge-log", Text(o.edgeLogFile));

    // CLI11 reads only the arguments before the first one it would read in its own way.
    const Departure departure = FirstDeparture(app, help, argc, argv);
    try {
        app.parse(departure.index, argv);
        result.error = departure.message;
    } catch (const BadCommandLine& e) {
        result.error = e.message;
    } catch (const CLI::ArgumentMismatch&) {
        // A value option takes whatever follows it, so only the last argument can lack its value.
        result.error = "option " + std::string(argv[departure.index - 1]) + " needs a value";
    } catch (const CLI::ParseError& e) {
        result.error = e.what();
    }
    // CLI11 goes on past arguments it does not know; the first of them is the first fault.
    if (!app.remaining().empty())
        result.error = "unknown option '" + app.remaining().front() + "'";
    if (!result.error.empty())
        return result;
    if (o.units.empty())
        o.units.push_back({1, 5});
    result.error = UnknownUnit(o);
    if (!result.error.empty())
        return result;
    result.ok = true;
    return result;
}

} // namespace zsim
