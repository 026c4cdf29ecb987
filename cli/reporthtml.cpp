#include "cli/reporthtml.h"

#include <stdexcept>

#include "cli/record.h"
#include "cli/reporttemplates.h"
#include "cli/reportview.h"

namespace zcli {

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string DisplayTime(const std::string& t) {
    // "YYYY-MM-DDTHH:MM:SS..." with a valid time after it.
    if (!RecordTimeMs(t))
        return t;
    return t.substr(8, 2) + "." + t.substr(5, 2) + "." + t.substr(0, 4) + " " + t.substr(11, 8);
}

std::string ReportHtml(const ReportData& d) {
    kainjow::mustache::mustache page{templates::Report()};
    page.set_custom_escape(HtmlEscape);
    kainjow::mustache::data view = ReportView(d);
    view.set("timeline", kainjow::mustache::partial([] { return templates::ReportTimeline(); }));
    std::string html = page.render(view);
    // The templates are part of the program: one that does not parse or render is a fault of
    // the build, not of the records.
    if (!page.is_valid())
        throw std::logic_error("report template: " + page.error_message());
    return html;
}

} // namespace zcli
