// zrt1ctl as a process against zrt1-sim on a pseudo-terminal mapped as COM1.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "link/portmap.h"
#include "tests/integration/ctlprocess.h"
#include "tests/integration/simcomfixture.h"
#include "tests/support/frames.h"
#include "tests/support/linkreasons.h"
#include "tests/support/portmapdir.h"
#include "tests/support/simprocess.h"

namespace {

using nlohmann::json;
using ztest::RunCtl;

// Helpers that read parameters back through zrt1ctl itself, so comparisons between units go
// through the same decoding the tool uses.
class CtlOnSim : public ztest::SimOnCom1 {
  protected:
    // Runs params --json for one address. A failed run is recorded as a test failure, and its
    // output is still handed to the parser.
    json paramsOf(int address) {
        const auto r =
            RunCtl({"params", "--port", "COM1", "-a", std::to_string(address), "--json"});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
    // Maps each parameter's register to its value, ignoring captions and ranges, so two units
    // compare equal when their register values match. A repeated register keeps the last value.
    static std::map<int, int> values(const json& doc) {
        std::map<int, int> out;
        for (const json& p : doc["parameters"])
            out[p["register"].get<int>()] = p["value"].get<int>();
        return out;
    }
};

// Units are given as address:firmware and sit at both ends of the 1 to 32 window. Firmware 0 and 6
// are listed but unsupported, while 3 and 5 are supported. Register 11 is preset on every unit.
TEST_F(CtlOnSim, ScanListsUnitsOfEveryVersionAndTheirDipWords) {
    startSim({"--unit", "1:0", "--unit", "3:3", "--unit", "5:5", "--unit", "32:6", "--set",
              "11=0xC000"});
    const auto r = RunCtl({"scan", "--port", "COM1", "--timeout", "20", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, ""); // no progress when standard error is not a terminal
    const json doc = json::parse(r.out);
    struct Row {
        int address;
        unsigned firmware;
        bool supported;
    };
    // Rows are in ascending address order, the order the search probes in.
    const Row rows[] = {{1, 0, false}, {3, 3, true}, {5, 5, true}, {32, 6, false}};
    ASSERT_EQ(doc["units"].size(), std::size(rows)) << r.out;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const json& u = doc["units"][i];
        EXPECT_EQ(u["address"], rows[i].address);
        EXPECT_EQ(u["firmware"], rows[i].firmware);
        EXPECT_EQ(u["supported"], rows[i].supported);
        EXPECT_EQ(u["valve_state_1"]["caption"], "Закрыт");
        // Every unit's DIP word was preset to 0xC000: address bits 0 read as 32.
        EXPECT_EQ(u["dip"]["address"], 32);
        EXPECT_EQ(u["dip"]["coil_voltage"], 110);
        EXPECT_EQ(u["dip"]["limit_switch"], "Нормально закрытый");
    }
    // The probes are the window's: 32 reads of registers 0 to 8, in ascending order.
    const auto rx = ztest::SimProcess::WaitForFrames(logFile, "rx", 36, 2000);
    std::vector<std::string> probes;
    for (const std::string& f : rx)
        if (f.substr(2, 15) == " 03 00 00 00 09")
            probes.push_back(f);
    ASSERT_EQ(probes.size(), 32u);
    EXPECT_EQ(probes.front(), ztest::frames::ReadVersionRequest);
    // probes[4] is the fifth probe, the one to address 5.
    EXPECT_EQ(probes[4], ztest::frames::Probe5Request);
    EXPECT_EQ(probes.back(), ztest::frames::Probe32Request);
}

// The only unit sits at address 100, outside the 1 to 32 window, so the search finds nothing and
// exits with 1.
TEST_F(CtlOnSim, ScanOfAnEmptyLineAndItsProgressOnATerminal) {
    startSim({"--unit", "100:5"});
    const auto text = RunCtl({"scan", "--port", "COM1", "--timeout", "10"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "Поиск завершен. Блоки ZRT-1 не найдены.\n");

    // The second argument runs zrt1ctl on a terminal. Progress then goes to standard error for the
    // first and the last of the 32 addresses.
    ztest::CtlProcess onTerminal({"scan", "--port", "COM1", "--timeout", "10"}, true);
    const auto r = onTerminal.finish(30000);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Поиск: адрес 1 / 32"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Поиск: адрес 32 / 32"), std::string::npos) << r.err;
}

// A device path need not be UTF-8; the JSON that names it stays valid, each byte that does not
// decode standing as U+FFFD.
TEST_F(CtlOnSim, ScanJsonNamesAPortPathThatIsNotUtf8) {
    // With no options the simulator presents a single unit, which the search must still find
    // through the odd path.
    startSim({});
    const std::string path = dir.configHome() + "/line\xFF";
    // The symlink's name ends in byte 0xFF, which is not valid UTF-8, yet it leads to the same
    // device as COM1.
    std::filesystem::create_symlink(zlink::PortMapFolder() + "/COM1", path);
    const auto r = RunCtl({"scan", "--port", path, "--timeout", "20", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["port"], dir.configHome() + "/line\uFFFD");
    EXPECT_EQ(doc["units"].size(), 1u);
}

// Registers are preset with --set, and status must decode them with the tables of firmware 3.
// Register 7 is reported as the command counter (12) and register 12 as the parameter change
// counter (5).
TEST_F(CtlOnSim, StatusDecodesWithTheWindowsTables) {
    // Firmware 3: hardware interlock withdrawn, local mode supported.
    startSim({"--unit", "2:3", "--set", "1=0xA006", "--set", "4=0x0800", "--set", "2=22", "--set",
              "3=7", "--set", "7=12", "--set", "12=5"});
    const auto r = RunCtl({"status", "--port", "COM1", "-a", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["firmware"], 3);
    EXPECT_EQ(doc["valve_state_1"]["caption"], "Доход до КВО");
    EXPECT_TRUE(doc["valve_state_2"]["caption"].is_null()); // code 7 lights no state
    EXPECT_EQ(doc["command_counter"], 12);
    EXPECT_EQ(doc["parameter_change_counter"], 5);
    // Collects every lit indication as "heading/caption". An indication this firmware does not
    // support gets a suffix, so support is checked together with state.
    std::vector<std::string> lit;
    for (const json& g : doc["groups"])
        for (const json& i : g["indications"])
            if (i["on"].get<bool>())
                lit.push_back(g["heading"].get<std::string>() + "/" +
                              i["caption"].get<std::string>() +
                              (i["supported"].get<bool>() ? "" : " (нет)"));
    const std::vector<std::string> expected = {
        "Контроль ТС и ТУ/КВЗ включен",
        "Контроль ТС и ТУ/Есть питание обмоток 24 В",
        "Контроль ТС и ТУ/Выход аппаратной блокировки (нет)",
        "Контроль ТС и ТУ/Режим внешнего упр. МЕСТНЫЙ",
        "Контроль нештатных ситуаций/Превышено время дохода КВО",
        "Причина блокировки команд/Кран закрыт",
    };
    EXPECT_EQ(lit, expected);

    // The text form of the same status. The unsupported indication carries the longer note there
    // instead of the JSON flag.
    const auto text = RunCtl({"status", "--port", "COM1", "-a", "2"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Контроль ТС и ТУ:\n  КВЗ включен\n  Есть питание обмоток 24 В\n"
                            "  Выход аппаратной блокировки (нет в этой версии ПО)\n"
                            "  Режим внешнего упр. МЕСТНЫЙ\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Счетчик исполненных команд: 12\n"), std::string::npos);
}

// One poll period of watch (250 ms plus a transaction) against a travel of 6.4 s between
// the limit switches (the simulator leaves a tenth of --travel at each end): about 4 %.
TEST_F(CtlOnSim, WatchMeasuresAStrokeAndItsHoldOn) {
    // --travel 8 gives 6.4 s between switches, that is 8 minus a tenth at each end. Register 15 is
    // set to 9 s, the limit the travel is measured against.
    startSim({"--unit", "1:5", "--travel", "8", "--set", "15=9"});
    ztest::CtlProcess watch({"watch", "--port", "COM1", "-a", "1", "--json", "--send", "open"});
    // The hold-on stroke comes after the travel, so by then both strokes have been printed; SIGINT
    // then ends watch with its summary.
    ASSERT_TRUE(watch.waitForOutput("\"hold_on\"", 20000)) << watch.out();
    watch.signal(SIGINT);
    const auto r = watch.finish(5000);
    EXPECT_EQ(r.status, 0) << r.err;

    std::map<std::string, json> strokes;
    json summary;
    bool closedSwitchOff = false;
    bool counterStepped = false;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const json e = json::parse(line);
        if (e["event"] == "stroke")
            strokes[e["step"].get<std::string>()] = e;
        if (e["event"] == "summary")
            summary = e;
        // The closed-switch indication going off shows the valve left closed after the open
        // command.
        if (e["event"] == "indication" && e["caption"] == "КВЗ включен" && e["on"] == false)
            closedSwitchOff = true;
        // The command counter in register 7 stepping to 1 shows the unit took the one open command
        // sent.
        if (e["event"] == "counter" && e["register"] == 7 && e["value"] == 1)
            counterStepped = true;
    }
    EXPECT_TRUE(closedSwitchOff);
    EXPECT_TRUE(counterStepped);
    ASSERT_EQ(strokes.count("travel"), 1u) << r.out;
    const json& travel = strokes["travel"];
    constexpr double period = 0.35; // generous: 250 ms plus the transactions of one tick
    EXPECT_EQ(travel["direction"], "open");
    EXPECT_EQ(travel["register"], 15);
    EXPECT_EQ(travel["parameter"], 9);
    EXPECT_NEAR(travel["seconds"].get<double>(), 6.4, period);
    // The margin is the register's limit minus the measured time, here 9 minus about 6.4, so about
    // 2.6 s.
    EXPECT_NEAR(travel["margin"].get<double>(), 9 - travel["seconds"].get<double>(), 1e-9);
    ASSERT_EQ(strokes.count("hold_on"), 1u);
    EXPECT_EQ(strokes["hold_on"]["register"], 17);
    EXPECT_NEAR(strokes["hold_on"]["seconds"].get<double>(), 2.0, period);
    ASSERT_TRUE(summary.is_object()) << r.out;
    EXPECT_EQ(summary["failed_polls"], 0);
    // Two strokes of about 8.4 s in all, polled every 250 ms or so, give well over 25 polls. Every
    // one of them must have succeeded.
    EXPECT_GE(summary["polls"].get<int>(), 25);
}

TEST_F(CtlOnSim, SavedParametersLoadIntoASecondUnit) {
    // Unit 1's parameters are changed, saved to a file, and loaded into unit 2. Both units must
    // then hold the same register values.
    startSim({"--unit", "1:5", "--unit", "2:5"});
    auto r = RunCtl({"set", "--port", "COM1", "-a", "1", "reach-open=40", "debounce=200",
                     "intermediate=1", "19=7"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = dir.configHome() + "/unit1.json";
    r = RunCtl({"params", "--port", "COM1", "-a", "1", "--save", file});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCtl({"set", "--port", "COM1", "-a", "2", "--load", file});
    ASSERT_EQ(r.status, 0) << r.err;

    const json one = paramsOf(1);
    const json two = paramsOf(2);
    EXPECT_EQ(values(one), values(two));
    EXPECT_EQ(values(two)[15], 40);
    EXPECT_EQ(values(two)[20], 200);
    EXPECT_EQ(values(two)[22], 1);
    EXPECT_EQ(values(two)[19], 7);
    // Unit 2 took exactly one parameter write, the load, so its change counter reads 1.
    EXPECT_EQ(two["parameter_change_counter"], 1);
    // Each set is one function-16 write of all ten registers from 13, register 21 as 0.
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    for (const std::string& f : w) {
        // In the spaced hex text, offset 3 is the function byte. What follows is function 16,
        // start 0x000D (13), count 0x000A (10) and byte count 0x14 (20).
        EXPECT_EQ(f.substr(3, 17), "10 00 0D 00 0A 14");
        // Data begins at offset 21 (the seventh byte, 3 characters each). Register 21 is 8
        // registers, or 16 bytes, after 13, so it starts at 21 + 48 = 69.
        EXPECT_EQ(f.substr(21 + 3 * 2 * 8, 5), "00 00"); // register 21
    }
}

TEST_F(CtlOnSim, FileOfANewerUnitIsRefusedByAFirmware3Unit) {
    // Unit 1 (firmware 5) holds register 22 at 1, so its saved file includes 22. Unit 3 (firmware
    // 3) has no register 22.
    startSim({"--unit", "1:5", "--unit", "3:3", "--set", "22=1", "--set", "16=44"});
    const std::string file = dir.configHome() + "/unit1.json";
    ASSERT_EQ(RunCtl({"params", "--port", "COM1", "-a", "1", "--save", file}).status, 0);
    // Unit 3 is changed first, so its values differ from the file's and any partial load would
    // show up.
    RunCtl({"set", "--port", "COM1", "-a", "3", "reach-closed=30"});
    const json before = paramsOf(3);

    auto r = RunCtl({"set", "--port", "COM1", "-a", "3", "--load", file});
    // Without --ignore-extra the load is refused with status 2, names register 22, and leaves unit
    // 3 exactly as before.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Файл содержит параметры, которых нет у блока с версией ПО 3: 22"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(paramsOf(3), before);

    // With --ignore-extra, register 22 is dropped and the rest loads, including register 16 from
    // the file.
    r = RunCtl({"set", "--port", "COM1", "-a", "3", "--load", file, "--ignore-extra"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json after = paramsOf(3);
    EXPECT_EQ(values(after)[16], 44);
    EXPECT_EQ(after["parameters"].size(), 8u);
    // The write of a firmware-3 unit covers registers 13 to 20 only.
    EXPECT_EQ(writes().back().substr(3, 17), "10 00 0D 00 08 10");
}

TEST_F(CtlOnSim, RefusedWriteAndOutOfRangeValuesChangeNothing) {
    // The simulator refuses writes. The write goes out once, fails with status 1 and the link
    // reason, and the unit's parameters stay as they were.
    startSim({"--unit", "1:5", "--refuse-writes"});
    const json before = paramsOf(1);
    const auto refused = RunCtl({"set", "--port", "COM1", "-a", "1", "reach-open=40"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string("Ошибка записи параметров в блок. ") +
                               ztest::linkreasons::WriteWrongLength5 + "\n");
    EXPECT_EQ(paramsOf(1), before);
    ASSERT_EQ(writes().size(), 1u);

    struct Case {
        std::vector<std::string> values;
        std::string message;
    };
    // Each case fails validation with status 2 and a message quoting the parameter's caption and
    // the given text. When two values are given, the message names reach-open=0.
    const Case cases[] = {
        {{"leave-closed=2"}, "Время схода с КВЗ (3...255 с, 0 - откл.): 2"},
        {{"debounce=1001", "reach-open=0"}, "Время дохода до КВО (3...255 c): 0"},
        {{"hold-open=x"}, "Время дожима на открытие (0...255 c): x"},
        {{"intermediate=2"},
         "Индикация промежуточного состояния светодиодами и выходами ОТКРЫТ и ЗАКРЫТ: 2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"set", "--port", "COM1", "-a", "1"};
        args.insert(args.end(), c.values.begin(), c.values.end());
        const auto r = RunCtl(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message + " - недопустимое значение.\n");
    }
    // The single write is still the refused one from above, so none of the invalid sets were sent.
    EXPECT_EQ(writes().size(), 1u); // none of them reached the line
}

TEST_F(CtlOnSim, AValueTheUnitHoldsOutOfRangeStopsTheWrite) {
    // As in the window: every slot is checked, including those not changed.
    startSim({"--unit", "1:3", "--set", "14=1"});
    const auto r = RunCtl({"set", "--port", "COM1", "-a", "1", "reach-open=40"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Время схода с КВО (3-255 c, 0 - откл.): 1 - недопустимое значение.\n");
    EXPECT_TRUE(writes().empty());
}

TEST_F(CtlOnSim, ExitStatuses) {
    // COM5 is mapped to a device that does not exist, so opening it fails with status 3.
    startSim({"--unit", "1:5", "--unit", "6:6"});
    std::filesystem::create_symlink("/nonexistent/tty",
                                    dir.configHome() + "/Norvant/ZRT1Setup/ports/COM5");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // the start of standard error
    };
    // The cases show the statuses used: 0 for success, 1 when a unit does not answer or its
    // firmware is unsupported, 2 for bad arguments or values, and 3 when the port cannot be
    // opened.
    const Case cases[] = {
        {{"send", "--port", "COM1", "-a", "1", "stop"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"status", "--port", "COM1", "-a", "4", "--timeout", "20"},
         1,
         ztest::linkreasons::NoAnswer},
        {{"status", "--port", "COM1", "-a", "6"}, 1, "Версия ПО блока (6) не поддерживается."},
        {{"status", "--port", "COM1", "-a", "33"}, 2, "33 - недопустимый адрес блока."},
        {{"status", "--port", "COM1", "--bogus"}, 2, ""},
        {{"send", "--port", "COM1", "-a", "1", "lubricate"}, 2, ""},
        {{"set", "--port", "COM1", "-a", "1", "nothing=3"}, 2, "Неизвестный параметр: nothing"},
        {{"status", "--port", "COM5", "-a", "1"}, 3, ztest::linkreasons::OpenFailed("COM5")},
        {{"status", "--port", "/nonexistent/tty", "-a", "1"},
         3,
         ztest::linkreasons::OpenFailedPath("/nonexistent/tty")},
    };
    for (const Case& c : cases) {
        const auto r = RunCtl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.front() << " " << c.args.back() << "\n" << r.err;
        // Only the start of standard error is compared. An empty expectation matches any output.
        EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
    }
}

TEST_F(CtlOnSim, PortFailureDuringWatchEndsItWithStatus3) {
    // The simulator hangs up after six frames. Watch must end with status 3, a link error on
    // standard error and its summary still printed.
    startSim({"--unit", "1:5", "--hangup-after", "6"});
    ztest::CtlProcess watch({"watch", "--port", "COM1", "-a", "1"});
    const auto r = watch.finish(15000);
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_EQ(r.err.rfind("Ошибка связи с блоком. ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("Итог наблюдения: опросов"), std::string::npos) << r.out;
}

TEST_F(CtlOnSim, ThreeFailedPollsInARowEndWatch) {
    // With answers dropped and a 20 ms timeout, three polls in a row fail. Watch then exits with
    // status 1 and the no-answer reason.
    startSim({"--unit", "1:5", "--drop", "1"});
    const auto r = RunCtl({"watch", "--port", "COM1", "-a", "1", "--timeout", "20"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(ztest::linkreasons::NoAnswer) + "\n");
    // Three version reads, 250 ms apart, and nothing after them.
    EXPECT_EQ(ztest::SimProcess::WaitForFrames(logFile, "rx", 3, 1000).size(), 3u);
}

TEST_F(CtlOnSim, ScanWarnsOfADipAddressThatDiffers) {
    // Register 11 on both units makes their DIP switches read address 5. Unit 3 is warned about,
    // and unit 5 is not.
    startSim({"--unit", "3:5", "--unit", "5:5", "--set", "11=5"});
    const auto text = RunCtl({"scan", "--port", "COM1", "--timeout", "20"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Внимание: блок с адресом 3 ответил, но переключатели DIP задают "
                            "адрес 5."),
              std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("блок с адресом 5 ответил"), std::string::npos) << text.out;
    const auto doc =
        json::parse(RunCtl({"scan", "--port", "COM1", "--timeout", "20", "--json"}).out);
    ASSERT_EQ(doc["units"].size(), 2u);
    EXPECT_EQ(doc["units"][0]["dip_address_differs"], true);
    EXPECT_EQ(doc["units"][1]["dip_address_differs"], false);
}

// JSON lines of a text, those with "event" of `event` (and of `unit` when given).
std::vector<json> eventsOf(const std::string& out, const std::string& event, int unit = 0) {
    std::vector<json> found;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        const json j = json::parse(l, nullptr, false);
        if (j.is_object() && j.value("event", "") == event &&
            (unit == 0 || j.value("unit", 0) == unit))
            found.push_back(j);
    }
    return found;
}

// Units 1 to 3 are followed with a record. --pace makes the simulator answer at the line's speed,
// which the median check below relies on.
TEST_F(CtlOnSim, LineFollowsEachUnitLosesAndFindsOneAndRecordsIt) {
    // Unit 1 answers, unit 2's firmware is refused, nothing answers at 3.
    startSim({"--unit", "1:5", "--unit", "2:7", "--pace"});
    const std::string record = dir.configHome() + "/line.jsonl";
    ztest::CtlProcess line(
        {"line", "--port", "COM1", "-a", "1-3", "--timeout", "30", "--json", "--record", record});
    // The first lost event is unit 3's, since no unit answers there.
    ASSERT_TRUE(line.waitForOutput("\"event\":\"lost\"", 10000)) << line.out();
    // The whole line goes silent for a while: unit 1 is lost too, then found once it answers.
    ASSERT_TRUE(sim->pause());
    const auto silentFor = std::chrono::steady_clock::now();
    // "\x01" never appears in the output, so each call waits 200 ms while collecting output. The
    // loop ends once unit 1 is lost or 10 s have passed.
    while (eventsOf(line.out(), "lost", 1).empty() &&
           std::chrono::steady_clock::now() - silentFor < std::chrono::seconds(10))
        line.waitForOutput("\x01", 200); // collects what comes in 200 ms
    ASSERT_TRUE(sim->resume());
    ASSERT_TRUE(line.waitForOutput("\"event\":\"found\"", 15000)) << line.out();
    line.signal(SIGINT);
    const auto r = line.finish(10000);
    ASSERT_EQ(r.status, 0) << r.err;

    // Unit 1 was lost once and found once. Unit 2 was refused once, for its firmware 7. Unit 3 was
    // lost with the no-answer reason.
    ASSERT_EQ(eventsOf(r.out, "lost", 1).size(), 1u) << r.out;
    EXPECT_EQ(eventsOf(r.out, "found", 1).size(), 1u);
    const auto refused = eventsOf(r.out, "unsupported", 2);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["firmware"], 7);
    const auto lost3 = eventsOf(r.out, "lost", 3);
    ASSERT_EQ(lost3.size(), 1u);
    EXPECT_EQ(lost3[0]["reason"], ztest::linkreasons::NoAnswer);
    // Unit 1's state as first seen, as watch --json tells it.
    const auto states = eventsOf(r.out, "valve_state", 1);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0]["caption"], "Закрыт");
    EXPECT_TRUE(eventsOf(r.out, "valve_state", 2).empty()); // refused: not decoded

    struct Expected {
        int unit;
        const char* condition;
        bool answered;
    };
    const Expected rows[] = {{1, "polled", true}, {2, "unsupported", true}, {3, "lost", false}};
    for (const Expected& e : rows) {
        const auto s = eventsOf(r.out, "summary", e.unit);
        ASSERT_EQ(s.size(), 1u) << e.unit;
        EXPECT_EQ(s[0]["condition"], e.condition) << e.unit;
        const json& h = s[0]["health"];
        // A positive max_ms shows a unit answered at least once: true for units 1 and 2, false for
        // unit 3.
        EXPECT_EQ(h["max_ms"].get<double>() > 0, e.answered) << e.unit;
        if (e.unit != 2) { // unit 2's tries may or may not have fallen into the silence
            EXPECT_GT(h["timeouts"].get<int>(), 0) << e.unit;
        }
    }
    // Unit 1 answered at the pace of the line: about 31 ms on the wire for 23 registers.
    EXPECT_GT(eventsOf(r.out, "summary", 1)[0]["health"]["median_ms"].get<double>(), 20);

    // Groups the record's lines by kind. Units 1 and 2 each have an identity, only unit 1 has
    // parameters, each of the three units has a health line, and units 3 and 1 were each lost.
    std::map<std::string, std::vector<json>> kinds;
    for (const std::string& l : ztest::SimProcess::ReadLines(record)) {
        const json j = json::parse(l);
        kinds[j["kind"]].push_back(j);
    }
    ASSERT_EQ(kinds["session"].size(), 1u);
    EXPECT_EQ(kinds["session"][0]["command"], "line");
    ASSERT_EQ(kinds["identity"].size(), 2u);
    EXPECT_EQ(kinds["identity"][0]["unit"], 1);
    EXPECT_EQ(kinds["identity"][1]["supported"], false);
    EXPECT_EQ(kinds["parameters"].size(), 1u); // unit 1, once
    EXPECT_EQ(kinds["health"].size(), 3u);
    EXPECT_EQ(kinds["lost"].size(), 2u); // units 3 and 1
    EXPECT_EQ(kinds["found"].size(), 1u);
    EXPECT_FALSE(kinds["change"].empty());
}

// The simulator makes its own line at the link path rather than COM1. The search at start finds
// the unit there.
TEST_F(CtlOnSim, LineCarriesOnWhenTheAdapterComesBack) {
    const std::string link = dir.configHome() + "/ttyUSB-line";
    auto first = std::make_unique<ztest::SimProcess>(std::vector<std::string>{"--link", link});
    ASSERT_TRUE(first->started()) << first->error();
    // Without addresses: the units a search finds at start.
    ztest::CtlProcess line({"line", "--port", link, "--timeout", "30", "--json"});
    ASSERT_TRUE(line.waitForOutput("\"event\":\"counter\"", 10000)) << line.out();
    // Destroying the simulator removes the line, as unplugging would, and line reports
    // adapter_lost.
    first.reset(); // unplugged
    ASSERT_TRUE(line.waitForOutput("\"event\":\"adapter_lost\"", 10000)) << line.out();
    // Plugged in again: another line under the same name, whose unit has a new counter value.
    ztest::SimProcess second({"--link", link, "--set", "12=5"});
    ASSERT_TRUE(second.started()) << second.error();
    ASSERT_TRUE(line.waitForOutput("\"event\":\"adapter_back\"", 10000)) << line.out();
    ASSERT_TRUE(line.waitForOutput("\"value\":5}", 10000)) << line.out();
    line.signal(SIGINT);
    const auto r = line.finish(10000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(eventsOf(r.out, "summary", 1).at(0)["condition"], "polled");
}

TEST_F(CtlOnSim, DefaultsComeFromTheWindowsSettingsWhichStayUntouched) {
    startSim({"--unit", "7:4"});
    // Settings file in the configuration folder. CommPort, RtuAddr and Timeout supply the port,
    // the address and the timeout when no options are given.
    const std::string conf = dir.configHome() + "/Norvant/ZRT1Setup/1.0.conf";
    // CommPort is an index into the port list: 0 is COM1.
    const std::string text = "[Connection]\nCommPort=0\nRtuAddr=7\nTimeout=\"50\"\n";
    std::ofstream(conf) << text;
    // The file's modification time is kept, so a rewrite with the same text would still be caught.
    const auto before = std::filesystem::last_write_time(conf);

    const auto r = RunCtl({"status", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["address"], 7);
    std::ifstream in(conf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_EQ(std::filesystem::last_write_time(conf), before);

    // An address stored as something other than text stops loading: the default address 1.
    std::ofstream(conf)
        << "[Connection]\nCommPort=0\nRtuAddr=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n";
    // With the address falling back to 1, where no unit answers, status fails with 1. The 20 ms
    // timeout keeps the wait short.
    const auto fallback = RunCtl({"status", "--timeout", "20"});
    EXPECT_EQ(fallback.status, 1);
}

} // namespace

// Without --trace, standard error stays empty. With it, every frame sent and received is written
// there.
TEST_F(CtlOnSim, TraceShowsEveryFrameOnStandardErrorOnlyWhenAsked) {
    startSim({"--unit", "1:5"});
    const auto quiet = RunCtl({"send", "--port", "COM1", "-a", "1", "stop"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    const auto traced = RunCtl({"send", "--port", "COM1", "-a", "1", "stop", "--trace"});
    EXPECT_EQ(traced.status, 0) << traced.err;
    // Each line: "hh:mm:ss.mmm", the direction, the bytes and, for answers, the outcome.
    std::vector<std::string> lines;
    std::istringstream in(traced.err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() > 12 ? line.substr(12) : line);
    ASSERT_GE(lines.size(), 4u) << traced.err;
    // First comes the read of registers 0 to 8 at address 1. Last come the single-register
    // function-16 write at register 0 and its answer, marked ok.
    EXPECT_EQ(lines.front(), " -> 01 03 00 00 00 09 85 CC");
    EXPECT_EQ(lines[lines.size() - 2], " -> 01 10 00 00 00 01 02 00 04 A7 93");
    EXPECT_EQ(lines.back(), " <- 01 10 00 00 00 01 01 C9 | ok, registers: 1");
}
