#pragma once

#include <kainjow/mustache.hpp>

#include "cli/reportdata.h"

// What the report's templates (cli/report.html.mustache and its timeline,
// cli/report-timeline.svg.mustache) are filled with: the report model turned into the values the
// page shows, formatted and in display order, the timeline's geometry computed, and the words of
// cli/reporttexts.h under "t". Everything the document says is made here, from the model alone.
namespace zcli {

kainjow::mustache::data ReportView(const ReportData& data);

} // namespace zcli
