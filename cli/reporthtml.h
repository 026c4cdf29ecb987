#pragma once

#include <string>

#include "cli/reportdata.h"

// The commissioning document as one self-contained HTML page: inline style and inline SVG, no
// script and nothing fetched from elsewhere, laid out to print on A4 with each unit on pages
// of its own: the templates cli/report.html.mustache and cli/report-timeline.svg.mustache,
// compiled into the program, filled with ReportView (cli/reportview.h).
namespace zcli {

std::string ReportHtml(const ReportData& data);

// Text made safe as HTML element content or a quoted attribute value.
std::string HtmlEscape(const std::string& text);

// A record time as the document shows it: "2026-12-13T15:40:01.123+03:00" becomes
// "13.12.2026 15:40:01" (the writer's own local time); any other text stays as it is.
std::string DisplayTime(const std::string& recordTime);

} // namespace zcli
