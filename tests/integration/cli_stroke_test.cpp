// zrt1ctl stroke-test against zrt1-sim on a pseudo-terminal mapped as COM1, at real time and
// real byte timing (--pace), so that the measured times are the ones the valve took.
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/integration/ctlprocess.h"
#include "tests/integration/simcomfixture.h"
#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

namespace {

using nlohmann::json;
using ztest::RunCtl;

// The frame of the stop command to unit 4: function 16, register 0, the word 4.
constexpr const char* StopWriteTo4 = "04 10 00 00 00 01 02 00 04";

class StrokeOnSim : public ztest::SimOnCom1 {
  protected:
    // The stroke is measured with the simulator answering at the line's own byte rate.
    void startSim(std::vector<std::string> args) {
        args.push_back("--pace");
        SimOnCom1::startSim(args);
    }
    static std::vector<std::string> stroke(std::vector<std::string> extra) {
        std::vector<std::string> args = {"stroke-test", "--port", "COM1", "-a", "4"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    static std::vector<json> jsonLines(const std::string& text) {
        std::vector<json> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(json::parse(line));
        return out;
    }
};

TEST_F(StrokeOnSim, RefusesOrOnlyPlansWithoutMovingAnything) {
    struct Case {
        const char* what;
        std::vector<std::string> sim;
        std::vector<std::string> ctl;
        int status;
        const char* says; // on standard output for a plan, on standard error for a refusal
    };
    const Case cases[] = {
        {"firmware too new", {"--unit", "4:6"}, {"--yes"}, 1, "Версия ПО блока (6)"},
        {"local mode",
         {"--unit", "4:3", "--local", "4"},
         {"--yes"},
         1,
         "Испытание хода невозможно: блок в местном режиме управления (Режим внешнего упр. "
         "МЕСТНЫЙ)"},
        {"bit 15 below firmware 3 is no local mode",
         {"--unit", "4:2", "--set", "1=0x8006"},
         {},
         2,
         "Испытание хода: Открыть, затем Закрыть; циклов: 1."},
        {"blocked",
         {"--unit", "4", "--set", "5=0x1003"},
         {"--yes"},
         1,
         "команды блокированы: Нет питания соленоидов, Нет питания соленоидов 24 В"},
        {"moving",
         {"--unit", "4", "--set", "3=2"},
         {"--yes", "--first", "open"},
         1,
         "кран движется (Открытие)"},
        {"between the switches",
         {"--unit", "4", "--set", "1=4", "--set", "2=5", "--set", "3=5"},
         {"--yes"},
         1,
         "Кран не стоит на концевом выключателе (Промежуточное); укажите первое движение"},
        {"between the switches, first move named",
         {"--unit", "4", "--set", "1=4", "--set", "2=5", "--set", "3=5"},
         {"--first", "close", "--cycles", "3"},
         2,
         "Испытание хода: Закрыть, затем Открыть; циклов: 3."},
        {"open valve",
         {"--unit", "4", "--set", "1=5", "--set", "3=3", "--set", "5=0x800"},
         {},
         2,
         "Испытание хода: Закрыть, затем Открыть"},
        {"closed valve, first move to where it stands",
         {"--unit", "4"},
         {"--yes", "--first", "close"},
         1,
         "Кран уже в положении Закрыт; первое движение может быть только Открыть."},
        {"closed valve, first move named as it would be",
         {"--unit", "4"},
         {"--first", "open"},
         2,
         "Испытание хода: Открыть, затем Закрыть"},
        {"bad margin",
         {"--unit", "4"},
         {"--yes", "--suggest", "20x"},
         2,
         "Недопустимый запас: 20x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startSim(c.sim);
        const auto r = RunCtl(stroke(c.ctl));
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::string& where = c.status == 2 && r.err.empty() ? r.out : r.err;
        EXPECT_NE(where.find(c.says), std::string::npos) << r.out << r.err;
        if (c.status == 2 && r.err.empty()) {
            EXPECT_NE(r.out.find("Чтобы выполнить, добавьте --yes."), std::string::npos);
        }
        EXPECT_TRUE(writes().empty());
        sim.reset();
    }
}

// Leaving takes a tenth of the stroke, travel the rest but the two switch zones.
TEST_F(StrokeOnSim, OneCycleTimedJudgedSuggestedAndRecorded) {
    // Stroke 2 s: leave 0.2 s, travel 1.6 s. Limits: leave-closed off, leave-open 3,
    // reach-open 3 (1.4 s left: tight), reach-closed 4; hold-on 1 s opening, none closing.
    startSim({"--unit", "4", "--travel", "2", "--set", "13=0", "--set", "14=3", "--set", "15=3",
              "--set", "16=4", "--set", "17=1", "--set", "18=0", "--set", "19=3"});
    const std::string recordFile = dir.configHome() + "/record.jsonl";
    const auto r = RunCtl(stroke({"--yes", "--json", "--suggest", "2s", "--record", recordFile}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    struct Step {
        const char* direction;
        const char* step;
        double seconds;
        int limit;
        const char* verdict;
    };
    const Step steps[] = {
        {"open", "leave", 0.2, 0, "off"},    {"open", "travel", 1.6, 3, "tight"},
        {"open", "hold", 1.0, 1, "fits"},    {"close", "leave", 0.2, 3, "fits"},
        {"close", "travel", 1.6, 4, "fits"}, {"close", "hold", 0.0, 0, "fits"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const json& l = lines[i];
        EXPECT_EQ(l["unit"], 4);
        EXPECT_EQ(l["cycle"], 1);
        EXPECT_EQ(l["direction"], steps[i].direction);
        EXPECT_EQ(l["step"], steps[i].step);
        EXPECT_NEAR(l["seconds"].get<double>(), steps[i].seconds, 0.1);
        EXPECT_EQ(l["limit"], steps[i].limit);
        EXPECT_EQ(l["verdict"], steps[i].verdict);
    }
    const json& summary = lines.back();
    EXPECT_EQ(summary["result"], "ok");
    EXPECT_EQ(summary["cycles"], 1);
    // The longest time plus 2 s, whole seconds, at least the lowest limit (not 0).
    EXPECT_EQ(
        summary["suggest"],
        json({{"leave-closed", 3}, {"leave-open", 3}, {"reach-open", 4}, {"reach-closed", 4}}));
    // Open, then close; nothing else was written (the suggestion above included).
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].substr(0, 26), "04 10 00 00 00 01 02 00 01");
    EXPECT_EQ(w[1].substr(0, 26), "04 10 00 00 00 01 02 00 02");

    std::ifstream in(recordFile);
    std::vector<std::string> kinds;
    std::vector<json> strokes;
    for (std::string line; std::getline(in, line);) {
        const json l = json::parse(line);
        kinds.push_back(l["kind"]);
        if (l["kind"] == "stroke")
            strokes.push_back(l);
        if (l["kind"] == "stroke_end") {
            EXPECT_EQ(l["result"], "ok");
            EXPECT_EQ(l["cycles"], 1);
            EXPECT_EQ(l["stop_confirmed"], nullptr);
        }
    }
    const std::vector<std::string> expected = {"session", "identity", "parameters", "command",
                                               "stroke",  "stroke",   "stroke",     "command",
                                               "stroke",  "stroke",   "stroke",     "stroke_end"};
    EXPECT_EQ(kinds, expected);
    // The record's steps are the printed ones.
    ASSERT_EQ(strokes.size(), 6u);
    for (std::size_t i = 0; i < strokes.size(); ++i)
        for (const char* key : {"cycle", "direction", "step", "seconds", "limit", "verdict"})
            EXPECT_EQ(strokes[i][key], lines[i][key]) << key;
}

TEST_F(StrokeOnSim, TwoCyclesFromTheOpenPositionInText) {
    startSim({"--unit", "4", "--travel", "1", "--set", "1=5", "--set", "3=3", "--set", "5=0x800",
              "--set", "17=0", "--set", "18=0", "--set", "19=3"});
    const auto r = RunCtl(stroke({"--yes", "--cycles", "2"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // Closing first; each step beside its parameter (the times as measured, to the hundredth).
    for (
        const char* line :
        {R"(Цикл 1\. Закрытие, Сход с КВО: 0,\d\d с; Время схода с КВО \(3-255 c, 0 - откл\.\): )"
         R"(10 с, запас 9,\d\d с - в норме)",
         R"(Цикл 2\. Открытие, Доход до КВО: 0,\d\d с; Время дохода до КВО \(3\.\.\.255 c\): 30 с, )"
         R"(запас 29,\d\d с - в норме)",
         R"(Цикл 2\. Открытие, Дожим открытия: 0,0\d с; Время дожима на открытие \(0\.\.\.255 c\): )"
         R"(0 с - в норме)",
         R"(Итог испытания хода: выполнено циклов 2 из 2\.)"})
        EXPECT_TRUE(std::regex_search(r.out, std::regex(line))) << line << "\n" << r.out;
    EXPECT_EQ(writes().size(), 4u);
}

TEST_F(StrokeOnSim, AStuckValveExceedsItsTravelAndTheUnitEndsTheTest) {
    startSim({"--unit", "4", "--travel", "2", "--stuck", "4", "--set", "15=3"});
    const auto r = RunCtl(stroke({"--yes", "--json"}));
    EXPECT_EQ(r.status, 1) << r.err;
    const auto lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0]["step"], "leave");
    EXPECT_EQ(lines[0]["verdict"], "fits");
    EXPECT_EQ(lines[1]["step"], "travel");
    EXPECT_EQ(lines[1]["verdict"], "exceeded");
    EXPECT_EQ(lines[1]["partial"], true);
    EXPECT_NEAR(lines[1]["seconds"].get<double>(), 3.0, 0.1);
    EXPECT_EQ(lines[2]["result"], "failed");
    EXPECT_NE(
        r.err.find("блок прервал движение: Не выполнено открытие, Превышено время дохода КВО"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(writes().size(), 1u); // the open command only: the unit stopped the valve itself
}

TEST_F(StrokeOnSim, CtrlCMidStrokeStopsTheValveAndSaysSo) {
    // Stroke 10 s: leaving takes 1 s, the travel 8 s more.
    startSim({"--unit", "4", "--travel", "10"});
    ztest::CtlProcess ctl(stroke({"--yes"}));
    ASSERT_TRUE(ctl.waitForOutput("Сход с КВЗ", 5000)) << ctl.out();
    ctl.signal(SIGINT);
    const auto r = ctl.finish(10000);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Испытание хода прервано: остановлено оператором (Ctrl+C)."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Стоп подтвержден: соленоиды выключены."), std::string::npos) << r.err;
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].substr(0, 26), StopWriteTo4);

    // The valve stands where it was stopped, its solenoids off.
    const auto status = RunCtl({"status", "--port", "COM1", "-a", "4", "--json"});
    ASSERT_EQ(status.status, 0) << status.err;
    const json doc = json::parse(status.out);
    EXPECT_EQ(doc["valve_state_1"]["caption"], "Стоп открытия");
    EXPECT_EQ(doc["groups"][0]["value"].get<int>() & 0x33, 0); // no switch, no solenoid
}

TEST_F(StrokeOnSim, AUnitThatTakesTheCommandButDoesNotMoveIsStopped) {
    // Local control below firmware 3: the unit confirms the write, shows nothing and stays.
    startSim({"--unit", "4:2", "--local", "4"});
    const auto r = RunCtl(stroke({"--yes", "--json"}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Испытание хода прервано: блок не начал движение."), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Стоп подтвержден:"), std::string::npos) << r.err;
    const auto lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["result"], "failed");
    EXPECT_EQ(lines[0]["stop_confirmed"], true);
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].substr(0, 26), StopWriteTo4);
}

TEST_F(StrokeOnSim, ALostLineMidStrokeIsSaidPlainly) {
    // The line hangs up after the first poll, the command and a few fast polls: the stop
    // cannot be delivered.
    startSim({"--unit", "4", "--travel", "10", "--hangup-after", "20"});
    const auto r = RunCtl(stroke({"--yes"}));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("Испытание хода прервано: Ошибка связи с блоком."), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("ВНИМАНИЕ! Стоп не подтвержден за 5 с: кран может продолжать движение!"),
              std::string::npos)
        << r.err;
}

} // namespace
