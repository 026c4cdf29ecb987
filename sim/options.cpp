#include "sim/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "device/registers.h"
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
  -h, --help           show this text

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
    const auto fail = [&](const std::string& message) {
        result.ok = false;
        result.error = message;
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        if (name.rfind("--", 0) == 0) {
            const auto eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasValue = true;
            }
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        const auto bad = [&] { return fail("invalid value '" + value + "' for " + name); };

        if (name == "-h" || name == "--help") {
            o.help = true;
        } else if (name == "--pace") {
            if (hasValue)
                return fail("option --pace takes no value");
            o.pace = true;
        } else if (name == "--refuse-writes") {
            if (hasValue)
                return fail("option --refuse-writes takes no value");
            o.refuseWrites = true;
        } else if (name == "--link" || name == "--com" || name == "--device" || name == "--unit" ||
                   name == "--set" || name == "--time-scale" || name == "--travel" ||
                   name == "--log" || name == "--max-seconds" || name == "--drop" ||
                   name == "--bad-crc" || name == "--delay" || name == "--hangup-after" ||
                   name == "--seed" || name == "--gap") {
            if (!takeValue())
                return fail("option " + name + " needs a value");
            if (name == "--link") {
                if (value.empty())
                    return bad();
                o.links.push_back(value);
            } else if (name == "--com") {
                const auto n = Integer(value, 1, 255);
                if (!n)
                    return bad();
                o.com = static_cast<int>(*n);
            } else if (name == "--device") {
                if (value.empty())
                    return bad();
                o.device = value;
            } else if (name == "--log") {
                if (value.empty())
                    return bad();
                o.logFile = value;
            } else if (name == "--unit") {
                const auto colon = value.find(':');
                const auto address = Integer(value.substr(0, colon), 1, 247);
                std::optional<long long> version = 5;
                if (colon != std::string::npos)
                    version = Integer(value.substr(colon + 1), 0, 65535);
                if (!address || !version)
                    return bad();
                for (const UnitSpec& u : o.units) {
                    if (u.address == *address)
                        return fail("address " + std::to_string(*address) + " given twice");
                }
                o.units.push_back({static_cast<int>(*address), static_cast<unsigned>(*version)});
            } else if (name == "--set") {
                const auto eq = value.find('=');
                if (eq == std::string::npos)
                    return bad();
                const auto reg = Integer(value.substr(0, eq), 0, zdevice::RegisterCount - 1);
                const auto v = Integer(value.substr(eq + 1), 0, 65535);
                if (!reg || !v)
                    return bad();
                o.presets.push_back({static_cast<int>(*reg), static_cast<std::uint16_t>(*v)});
            } else if (name == "--time-scale" || name == "--travel" || name == "--max-seconds") {
                const auto n = Number(value);
                if (!n || *n <= 0)
                    return bad();
                (name == "--time-scale" ? o.timeScale
                 : name == "--travel"   ? o.strokeSeconds
                                        : o.maxSeconds) = *n;
            } else if (name == "--drop" || name == "--bad-crc") {
                const auto n = Number(value);
                if (!n || *n < 0 || *n > 1)
                    return bad();
                (name == "--drop" ? o.dropProbability : o.badCrcProbability) = *n;
            } else if (name == "--delay") {
                const auto n = Integer(value, 0, 600000);
                if (!n)
                    return bad();
                o.delayMs = static_cast<int>(*n);
            } else if (name == "--gap") {
                const auto n = Integer(value, 1, 10000);
                if (!n)
                    return bad();
                o.gapMs = static_cast<int>(*n);
            } else if (name == "--hangup-after") {
                const auto n = Integer(value, 0, 2147483647);
                if (!n)
                    return bad();
                o.hangupAfter = *n;
            } else if (name == "--seed") {
                const auto n = Integer(value, 0, 2147483647);
                if (!n)
                    return bad();
                o.seed = static_cast<std::uint64_t>(*n);
                o.seeded = true;
            }
        } else {
            return fail("unknown option '" + std::string(argv[i]) + "'");
        }
    }
    if (o.units.empty())
        o.units.push_back({1, 5});
    result.ok = true;
    return result;
}

} // namespace zsim
