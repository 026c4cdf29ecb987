/*
 * Writes a commissioning record as one JSON object per line, and reads such files back. A Record
 * owns the file opened by open; write builds each line from the common keys plus the caller's
 * fields and flushes it at once, and session and unit are shorthands built on write. RecordTime
 * prints the local clock with its UTC offset, and RecordTimeMs parses that form back into UTC
 * milliseconds. ReadRecordLines attaches those milliseconds to every line it accepts, so that
 * lines from several files can later be put in time order.
 */
#include "cli/record.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <sstream>

#include "cli/clitexts.h"
#include "cli/format.h"
#include "cli/names.h"
#include "cli/reporttexts.h"
#include "device/registers.h"
#include "device/setpoints.h"
#include "utils/versiontext.h"

namespace zcli {

// The file is null when open was never called, was given an empty path, or failed, so closing is
// guarded.
Record::~Record() {
    if (m_file)
        std::fclose(m_file);
}

bool Record::open(const std::string& path) {
    if (path.empty())
        return true;
    // Append mode, so a record file given again for a later command keeps the earlier sessions;
    // binary, so line feeds are written unchanged.
    m_file = std::fopen(path.c_str(), "ab");
    if (!m_file) {
        std::cerr << texts::FileNotWritable << path << "\n";
        return false;
    }
    return true;
}

void Record::write(const char* kind, int unit, nlohmann::json fields) {
    // With no file open, every write is silently dropped; this is how an empty path switches the
    // record off.
    if (!m_file)
        return;
    nlohmann::json line = {{"record", RecordFormatName},
                           {"format", RecordFormatVersion},
                           {"kind", kind},
                           {"time", RecordTime()}};
    // Session lines pass 0 and so carry no "unit" key.
    if (unit > 0)
        line["unit"] = unit;
    // The caller's fields are copied after the common keys, so a field with the same name as a
    // common key replaces it.
    for (auto& [key, value] : fields.items())
        line[key] = value;
    // A single line with no indentation; the replace handler puts U+FFFD in place of invalid UTF-8
    // instead of throwing, so one bad device string cannot stop the record.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), m_file);
    // Flushed after each line so that every finished line reaches the operating system even if the
    // program stops right after.
    std::fflush(m_file);
}

void Record::session(const char* command, const std::string& port) {
    std::string program = zutils::VersionText("zrt1ctl");
    // Only the first line of the version text is kept; find returning npos makes substr keep the
    // whole text.
    program = program.substr(0, program.find('\n'));
    write("session", 0, {{"command", command}, {"port", port}, {"program", program}});
}

void Record::unit(int address, const zsession::PollState& state, const char* when) {
    // Identity is written only with the first read of a unit; a read-back after a write logs
    // parameters alone.
    if (std::string(when) == "before")
        write(
            "identity", address,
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
    // mktime reads both broken-down times as local time, so their difference is the offset; for
    // example, a local 15:40 against a UTC 12:40 gives 10800 s, which is 180 minutes and prints as
    // "+03:00".
    const long offset =
        static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc))) / 60;
    // The absolute offset, kept under one day; the sign is printed apart, so -330 gives "-05:30".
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

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Treats January and February as months 13 and 14 of the previous year, so every leap day
    // falls at the end of a year that starts in March. Tracing 1970-01-01 gives y 1969, era 4, yoe
    // 369, doy 306, doe 135080, and 4·146097 + 135080 − 719468 = 0.
    y -= m <= 2;
    // Floor division by 400, so negative years fall into the era below; 146097 is the number of
    // days in one 400-year Gregorian cycle.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: month index 0 is March, and (153·i + 2)/5 gives the
    // day on which that month starts.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Reads `count` digits at `pos` into `value`; false when any is not a digit.
bool digits(const std::string& s, std::size_t pos, std::size_t count, int& value) {
    // Checking the length before reading any digit lets the callers test each separator after it
    // without running off the end of a short string.
    if (pos + count > s.size())
        return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

std::optional<long long> RecordTimeMs(const std::string& s) {
    int year, month, day, hour, minute, second;
    // The first digits call fails on any text shorter than four characters; the size check then
    // covers every fixed position up to index 18 before it is read.
    if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) ||
        s[7] != '-' || !digits(s, 8, 2, day) || s[10] != 'T' || !digits(s, 11, 2, hour) ||
        s[13] != ':' || !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second))
        return std::nullopt;
    // Day 31 is accepted in every month, and second 60 allows a leap second.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::size_t pos = 19;
    int ms = 0;
    // The fraction is optional and may have any length: each digit weighs a tenth of the one
    // before, so ".5" gives 500 ms and ".1234" gives 123, because scale reaches 0 after three
    // digits.
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int scale = 100;
        const std::size_t first = pos;
        for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
            ms += (s[pos] - '0') * scale;
            scale /= 10;
        }
        // A dot with no digit after it is refused.
        if (pos == first)
            return std::nullopt;
    }
    int offset = 0;
    // "Z" means UTC, offset 0; otherwise a "+hh:mm" or "-hh:mm" offset is required, and a time
    // with neither is refused.
    if (pos < s.size() && s[pos] == 'Z') {
        ++pos;
    } else {
        int oh, om;
        if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-') || !digits(s, pos + 1, 2, oh) ||
            s.size() <= pos + 3 || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om))
            return std::nullopt;
        // The offset is in minutes and keeps its sign; for example, "-05:30" gives -330.
        offset = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
        pos += 6;
    }
    // Anything left after the offset makes the text invalid.
    if (pos != s.size())
        return std::nullopt;
    const long long days =
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Subtracting the offset turns local wall time into UTC: 15:40 at +03:00 becomes 12:40.
    const long long minutes = days * 24 * 60 + hour * 60 + minute - offset;
    return (minutes * 60 + second) * 1000 + ms;
}

bool ReadRecordLines(const std::string& text, const std::string& file, std::vector<RecordLine>& out,
                     std::string& error, std::vector<std::string>* warnings) {
    // Every line the writer finished ends with a line feed.
    if (!text.empty() && text.back() != '\n') {
        // rfind returns npos when there is no line feed, and npos + 1 wraps to 0, so the whole
        // text is the last line.
        const std::size_t start = text.rfind('\n') + 1; // 0 when there is only the one line
        // A last line without a line feed that still parses is kept as a whole record; only one
        // that fails to parse counts as torn.
        if (nlohmann::json::parse(text.substr(start), nullptr, false).is_discarded()) {
            if (warnings) {
                // The torn line's number is one more than the line feeds before it.
                const int number = static_cast<int>(
                    std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start),
                               '\n') +
                    1);
                warnings->push_back(reporttexts::AtLine(file, number) + reporttexts::TornLastLine);
            }
            // The text that remains either ends in a line feed or is empty, so this recursion goes
            // at most one level deep.
            return ReadRecordLines(text.substr(0, start), file, out, error, warnings);
        }
    }
    std::istringstream in(text);
    std::string line;
    // Line numbers count every physical line, including skipped blank ones, so an error points at
    // the right line of the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Lines holding only spaces, tabs or carriage returns are passed over; the carriage return
        // covers files saved with CRLF endings.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        RecordLine r;
        r.file = file;
        r.line = number;
        // Parsing without exceptions: a bad line comes back as a discarded value, and the next
        // check turns that into an error.
        r.doc = nlohmann::json::parse(line, nullptr, false);
        const nlohmann::json& d = r.doc;
        // The name check comes before the version check, so a file that is not a record at all is
        // never reported as being of an unknown format.
        if (d.is_discarded() || !d.is_object() || !d.contains("record") ||
            d["record"] != RecordFormatName) {
            error = reporttexts::AtLine(file, number) + reporttexts::NotARecord;
            return false;
        }
        if (!d.contains("format") || d["format"] != RecordFormatVersion) {
            error = reporttexts::AtLine(file, number) +
                    reporttexts::UnknownFormat(d.contains("format") ? d["format"].dump() : "?",
                                               RecordFormatVersion);
            return false;
        }
        // A missing, non-string or unparsable time leaves time empty, and the line is refused as
        // not a record.
        const auto time = d.contains("time") && d["time"].is_string()
                              ? RecordTimeMs(d["time"].get<std::string>())
                              : std::nullopt;
        if (!d.contains("kind") || !d["kind"].is_string() || !time) {
            error = reporttexts::AtLine(file, number) + reporttexts::NotARecord;
            return false;
        }
        // The "kind" and "time" fields are checked here, so later readers of these lines can fetch
        // them without checking again.
        r.timeMs = *time;
        out.push_back(std::move(r));
    }
    return true;
}

} // namespace zcli
