// zrt1ctl report: commissioning records turned into one document (or its data as JSON).
#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "cli/clitexts.h"
#include "cli/exitcodes.h"
#include "cli/record.h"
#include "cli/reportdata.h"
#include "cli/reporthtml.h"
#include "cli/reporttexts.h"
#include "cli/subcommands.h"

namespace zcli {
namespace {

// Reads the whole file as bytes; false when it cannot be opened, or when the read fails partway.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    // Streaming rdbuf copies everything to the end of the file in one step.
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

// The data of an earlier `report --json`, which is one JSON document rather than record lines.
bool isReportData(const nlohmann::json& doc) {
    // Record lines are separate objects, so a record file with more than one line does not parse
    // as a single JSON document and is never mistaken for report data.
    return doc.is_object() && doc.contains("document");
}

} // namespace

int RunReport(bool json, const ReportRequest& request) {
    // Order of first appearance is kept; because BuildReport sorts stably by time, file order only
    // decides between lines with the same millisecond.
    std::vector<std::string> files;
    for (const std::string& f : request.files)
        if (std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(f); // a file named twice is read once
    std::vector<RecordLine> lines;
    ReportData data;
    bool fromData = false;
    for (const std::string& file : files) {
        std::string text;
        // Any unreadable file stops the whole report before anything is written.
        if (!readFile(file, text)) {
            std::cerr << reporttexts::FileUnreadable << file << "\n";
            return ExitBadUsage;
        }
        // Each file is first tried as one JSON document; only a document marked as report data
        // takes this path.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_discarded() && isReportData(doc)) {
            // Report data cannot be merged with other input, since it is already a finished model
            // and not record lines.
            if (files.size() > 1) {
                std::cerr << reporttexts::ReportDataAlone << "\n";
                return ExitBadUsage;
            }
            std::string error;
            if (!ReportFromJson(doc, data, error)) {
                std::cerr << reporttexts::NotReportData(file) << error << "\n";
                return ExitBadUsage;
            }
            fromData = true;
            continue;
        }
        std::string error;
        std::vector<std::string> warnings;
        // Warnings about torn last lines are printed even when the read then fails on an earlier
        // line.
        const bool read = ReadRecordLines(text, file, lines, error, &warnings);
        for (const std::string& w : warnings)
            std::cerr << w << "\n";
        if (!read) {
            std::cerr << error << "\n";
            return ExitBadUsage;
        }
    }
    // From report data, the model is used as read; ReportFromJson has already judged every unit
    // again.
    if (!fromData) {
        std::string error;
        if (!BuildReport(std::move(lines), data, error)) {
            std::cerr << error << "\n";
            return ExitBadUsage;
        }
    }

    // The same model gives either its JSON form (indented by 2, with invalid UTF-8 replaced) or
    // the HTML document.
    const std::string document =
        json ? ReportJson(data).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"
             : ReportHtml(data);
    if (request.output.empty()) {
        std::cout << document << std::flush;
        return ExitDone;
    }
    // trunc replaces an existing output file instead of adding to it.
    std::ofstream out(request.output, std::ios::binary | std::ios::trunc);
    out << document;
    // Closing before the check flushes the buffered document, so a failed write shows up in the
    // stream state.
    out.close();
    if (!out) {
        std::cerr << reporttexts::FileNotWritable << request.output << "\n";
        return ExitBadUsage;
    }
    return ExitDone;
}

} // namespace zcli
