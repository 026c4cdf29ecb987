// The commissioning record end to end: set and send append to --record against zrt1-sim, and
// zrt1ctl report turns the record into its document and its JSON, which reads back.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/integration/ctlprocess.h"
#include "tests/integration/simcomfixture.h"
#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

namespace {

using nlohmann::json;
using ztest::RunCtl;

// Reads the whole file as bytes into one string; a file that cannot be opened gives an empty
// string rather than an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Splits the record into lines and parses each one as JSON, so any line that is not JSON throws
// and fails the test. A trailing newline adds no empty line, because getline stops at end of
// input.
std::vector<json> recordLines(const std::string& path) {
    std::vector<json> out;
    std::istringstream in(readAll(path));
    for (std::string line; std::getline(in, line);)
        out.push_back(json::parse(line));
    return out;
}

// Same simulator fixture on COM1, with output files placed under the test's own configuration
// folder so each test starts with no earlier record.
class ReportOnSim : public ztest::SimOnCom1 {
  protected:
    std::string path(const char* name) const { return dir.configHome() + "/" + name; }
};

// A set and then a send append to one record file. Each command opens with a session, an identity
// and the parameters before; set adds its write and the parameters after, and send adds its
// command. That gives nine lines in that order.
TEST_F(ReportOnSim, SetAndSendRecordWhatTheyDidAndTheReportShowsIt) {
    startSim({"--unit", "5:5"});
    const std::string record = path("day.jsonl");
    auto r = RunCtl({"set", "--port", "COM1", "-a", "5", "--record", record, "reach-open=12"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCtl({"send", "--port", "COM1", "-a", "5", "--record", record, "stop"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<json> lines = recordLines(record);
    std::vector<std::string> kinds;
    // The kind is joined with "when" where present, so "parameters/before" and "parameters/after"
    // stay distinct in the expected sequence.
    for (const json& l : lines) {
        EXPECT_EQ(l["record"], "zrt1ctl-record");
        EXPECT_EQ(l["format"], 1);
        kinds.push_back(l["kind"].get<std::string>() +
                        (l.contains("when") ? "/" + l["when"].get<std::string>() : ""));
    }
    const std::vector<std::string> expected = {"session",  "identity",          "parameters/before",
                                               "write",    "parameters/after",  "session",
                                               "identity", "parameters/before", "command"};
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(lines[0]["command"], "set");
    EXPECT_EQ(lines[0]["port"], "COM1");
    EXPECT_EQ(lines[3]["values"]["reach-open"], 12);
    EXPECT_EQ(lines[3]["confirmed"], true);
    EXPECT_EQ(lines[4]["values"]["reach-open"], 12);
    EXPECT_EQ(lines[8]["command"], "stop");
    EXPECT_EQ(lines[8]["confirmed"], true);
    // The value before the write must differ from 12; otherwise the report's changed list could
    // not show reach-open.
    const int was = lines[2]["values"]["reach-open"].get<int>();
    ASSERT_NE(was, 12);

    // The report's JSON goes to a file with -o, and that file is then read back for the checks
    // below.
    const std::string data = path("day.json");
    r = RunCtl({"report", "--json", record, "-o", data});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(readAll(data));
    ASSERT_EQ(doc["units"].size(), 1u);
    const json& u = doc["units"][0];
    EXPECT_EQ(u["address"], 5);
    EXPECT_EQ(u["firmware"], 5);
    EXPECT_EQ(u["dip"]["address"], 5);
    EXPECT_EQ(u["parameters"]["before"]["values"]["reach-open"], was);
    EXPECT_EQ(u["parameters"]["after"]["values"]["reach-open"], 12);
    // Only reach-open was set, so it is the only changed parameter. The verdict stays untested
    // because no stroke was measured.
    EXPECT_EQ(u["parameters"]["changed"], json::array({"reach-open"}));
    EXPECT_EQ(u["commands"][0]["command"], "stop");
    EXPECT_EQ(u["verdict"], "untested");
    // One session for set and one for send, both about unit 5.
    EXPECT_EQ(doc["sessions"].size(), 2u);

    // The JSON of the JSON is the JSON; the document of the JSON is the record's document.
    r = RunCtl({"report", "--json", data});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, readAll(data));
    // The text report is made twice, from the record and from its JSON, and both outputs must
    // match byte for byte. This shows the JSON keeps everything the document needs.
    const auto fromRecord = RunCtl({"report", record});
    const auto fromData = RunCtl({"report", data});
    ASSERT_EQ(fromRecord.status, 0) << fromRecord.err;
    EXPECT_EQ(fromData.out, fromRecord.out);
    EXPECT_NE(fromRecord.out.find("Блок 5, версия ПО 5"), std::string::npos);
    // The data stands alone: merged with records it is refused.
    r = RunCtl({"report", data, record});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("report --json"), std::string::npos) << r.err;
}

// The simulator refuses writes, so set exits with 1. The record then stops after the write line,
// which is marked unconfirmed and carries a non-empty error, and it has no parameters/after line.
TEST_F(ReportOnSim, AWriteTheUnitRefusesIsRecordedAsNotConfirmed) {
    startSim({"--unit", "5:5", "--refuse-writes"});
    const std::string record = path("day.jsonl");
    const auto r =
        RunCtl({"set", "--port", "COM1", "-a", "5", "--record", record, "reach-open=12"});
    ASSERT_EQ(r.status, 1) << r.err;
    const std::vector<json> lines = recordLines(record);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3]["kind"], "write");
    EXPECT_EQ(lines[3]["confirmed"], false);
    EXPECT_TRUE(lines[3]["error"].is_string());
    EXPECT_FALSE(lines[3]["error"].get<std::string>().empty());

    const auto doc = RunCtl({"report", "--json", record});
    ASSERT_EQ(doc.status, 0) << doc.err;
    const json u = json::parse(doc.out)["units"][0];
    // The report's grounds name both the missing travel test and the unconfirmed write, in that
    // order.
    EXPECT_EQ(u["grounds"], json::array({"испытание хода не проводилось",
                                         "запись параметров не подтверждена блоком"}));
}

// The record's folder does not exist. Both commands must fail with status 2 and the file message
// before they touch the line.
TEST_F(ReportOnSim, ARecordThatCannotBeWrittenStopsBeforeTheLine) {
    startSim({"--unit", "5:5"});
    const std::string unwritable = path("no-such-folder/day.jsonl");
    const std::vector<std::string> commands[] = {
        {"set", "--port", "COM1", "-a", "5", "--record", unwritable, "reach-open=12"},
        {"send", "--port", "COM1", "-a", "5", "--record", unwritable, "open"},
    };
    for (const auto& args : commands) {
        const auto r = RunCtl(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err, "Не удается записать файл " + unwritable + "\n");
    }
    EXPECT_EQ(requests().size(), 0u); // the port was not even opened
}

// Each bad input is refused with status 2, one exact message and nothing on standard output.
// Record faults name the file and the line number; report-data faults name the file and the field
// path.
TEST_F(ReportOnSim, BadFilesAreRefusedWithTheirNameAndLine) {
    const std::string good =
        R"({"record":"zrt1ctl-record","format":1,"kind":"found","time":"2026-12-14T10:00:00Z","unit":3})";
    struct Case {
        std::string content;
        std::string err;
    };
    const std::string file = path("bad.jsonl");
    const Case cases[] = {
        {good + "\nnot json\n",
         "Файл " + file + ", строка 2: это не строка протокола zrt1ctl (--record).\n"},
        {good + "\n" +
             R"({"record":"zrt1ctl-record","format":7,"kind":"found","time":"2026-12-14T10:00:00Z"})" +
             "\n",
         "Файл " + file + ", строка 2: формат протокола 7 не поддерживается (поддерживается 1).\n"},
        {R"({"document":"zrt1ctl-report","format":1,"units":[{"address":99}]})",
         "Файл " + file + ": неверные данные отчета (report --json): units.address\n"},
    };
    for (const Case& c : cases) {
        // The file is truncated before each case so no earlier content leaks into the next one.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        const auto r = RunCtl({"report", file});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // A file that does not exist gets its own message, the read-failure one, again with status 2.
    const auto missing = RunCtl({"report", path("missing.jsonl")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Не удается прочитать файл " + path("missing.jsonl") + "\n");
}

} // namespace
