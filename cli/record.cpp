#include "cli/record.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include "cli/clitexts.h"
#include "cli/format.h"
#include "cli/names.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "utils/versiontext.h"

namespace zcli {

Record::~Record() {
    if (m_file)
        std::fclose(m_file);
}

bool Record::open(const std::string& path) {
    if (path.empty())
        return true;
    m_file = std::fopen(path.c_str(), "ab");
    if (!m_file) {
        std::cerr << texts::FileNotWritable << path << "\n";
        return false;
    }
    return true;
}

void Record::write(const char* kind, int unit, nlohmann::json fields) {
    if (!m_file)
        return;
    nlohmann::json line = {{"record", RecordFormatName},
                           {"format", RecordFormatVersion},
                           {"kind", kind},
                           {"time", RecordTime()}};
    if (unit > 0)
        line["unit"] = unit;
    for (auto& [key, value] : fields.items())
        line[key] = value;
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}

void Record::session(const char* command, const std::string& port) {
    std::string program = zutils::VersionText("zrt1ctl");
    program = program.substr(0, program.find('\n'));
    write("session", 0, {{"command", command}, {"port", port}, {"program", program}});
}

void Record::unit(int address, const zsession::PollState& state, const char* when) {
    if (std::string(when) == "before")
        write("identity", address,
              {{"firmware", state.FeatureLevel}, {"dip", DipJson(state.Regs[zdevice::RegDipWord])}});
    write("parameters", address,
          {{"when", when}, {"values", ParameterValues(state.Regs, state.SetpointCount)}});
}

std::string RecordTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm local{};
    std::tm utc{};
#if defined(_WIN32)
    localtime_s(&local, &t);
    gmtime_s(&utc, &t);
#else
    localtime_r(&t, &local);
    gmtime_r(&t, &utc);
#endif
    // The offset from UTC as the difference of the two broken-down times, in minutes; the
    // system's own %z is not the same on every C library.
    utc.tm_isdst = local.tm_isdst;
    const long offset = static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc))) / 60;
    const int a = static_cast<int>((offset < 0 ? -offset : offset) % (24 * 60));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, ms, offset < 0 ? '-' : '+', a / 60, a % 60);
    return buffer;
}

nlohmann::json ParameterValues(const zsession::RegisterImage& regs, int setpointCount) {
    nlohmann::json values = nlohmann::json::object();
    for (const ParameterName& p : ParameterNames)
        if (p.slot < setpointCount)
            values[p.name] = regs[static_cast<std::size_t>(zdevice::SetpointSlots[p.slot].reg)];
    return values;
}

} // namespace zcli
