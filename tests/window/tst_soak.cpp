// A long run of the real window against a simulated unit whose answers are dropped or corrupted
// at random. Afterwards the simulator's frame log is replayed through the rules of the polling
// cycle, the parameter write and the commands, and every step the window took is compared with
// what the log says it should have done: a failed poll is counted, the third failure in a row
// (and never an earlier one) ends the connection with the reason of the last failure, an accepted
// poll clears the count, and a write is shown as done only when the unit's answer confirmed it.
//
// The number of polls of the quiet phase is ZRT_SOAK_POLLS (default 1500; 10000 for a long run).
#include <QtTest>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/apptexts.h"
#include "app/settings.h"
#include "link/modbusrtu.h"
#include "tests/support/hex.h"
#include "tests/support/linkreasons.h"
#include "tests/window/windowfixture.h"

namespace {

// What one request of the tool got from the unit, as the simulator logged it.
struct Exchange {
    std::string request;
    bool answered = false; // an answer went out (possibly with a corrupted CRC)
    ztest::Bytes answer;
};

std::vector<Exchange> readExchanges(const std::string& logFile) {
    std::vector<Exchange> out;
    for (const std::string& line : ztest::SimProcess::ReadLines(logFile)) {
        std::istringstream in(line);
        std::string ms, kind;
        in >> ms >> kind;
        std::string hex;
        std::getline(in, hex);
        if (!hex.empty() && hex.front() == ' ')
            hex.erase(0, 1);
        if (kind == "rx") {
            out.push_back({hex, false, {}});
        } else if (kind == "tx" && !out.empty()) {
            out.back().answered = true;
            out.back().answer = ztest::FromHex(hex);
        }
    }
    return out;
}

// The reason the link gives for an answer of `expected` bytes, or empty when it is accepted.
// Only what this simulator can produce is told apart: nothing, a corrupted CRC, a whole answer.
std::string reasonFor(const Exchange& e, std::size_t expected) {
    if (!e.answered || e.answer.size() < 3)
        return ztest::linkreasons::NoAnswer;
    const std::size_t n = e.answer.size();
    const std::uint16_t crc = zlink::ModbusCrc16(e.answer.data(), n - 2);
    if ((crc & 0xFF) != e.answer[n - 2] || (crc >> 8) != e.answer[n - 1])
        return ztest::linkreasons::BadCrc;
    return n == expected ? std::string() : std::string("length");
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

enum class Step { Connect, Tick, WriteSetpoints, Command };

// What the window showed after one step.
struct Seen {
    Step step;
    bool connected;
    int failCount;
    bool dataValid;
    std::size_t boxes;
    QString lastBox;
};

} // namespace

class TstSoak : public QObject {
    Q_OBJECT

  private slots:
    void pollsWritesAndCommandsUnderLineFaults();
};

void TstSoak::pollsWritesAndCommandsUnderLineFaults() {
    const int quietPolls = qEnvironmentVariableIsSet("ZRT_SOAK_POLLS")
                               ? qEnvironmentVariableIntValue("ZRT_SOAK_POLLS")
                               : 1500;
    constexpr int noisyPolls = 300;

    WindowRig rig;
    // A short time-out keeps the run quick: each lost answer costs 23 + 20 + 10 ms.
    {
        QDir().mkpath(QFileInfo(zapp::SettingsFilePath()).absolutePath());
        QFile f(zapp::SettingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Connection]\nTimeout=20\n");
    }
    // The first phase has the fault rates of a poor line; a second simulator on the same port
    // then makes three failures in a row common, so that giving up and reconnecting are many.
    QVERIFY(rig.startSim({"--drop", "0.05", "--bad-crc", "0.01", "--seed", "7"}));
    TForm1& f = rig.makeForm();

    // The record is made whole up front (every page written), so that filling it does not
    // look like growth of the window's memory.
    std::vector<Seen> seen(2 * (quietPolls + noisyPolls) + 10);
    std::size_t steps = 0;
    auto record = [&](Step step) {
        seen.at(steps++) = {step,
                            f.Session.hComm != zlink::InvalidHandle,
                            f.Poll.FailCount,
                            f.DataValid,
                            rig.boxes.shown.size(),
                            rig.boxes.shown.empty() ? QString() : rig.boxes.shown.back().text};
    };
    long residentAtFirstBox = 0;
    auto runPhase = [&](int polls) {
        for (int i = 0; i < polls; ++i) {
            if (f.Session.hComm == zlink::InvalidHandle) {
                f.ActionConnectClick();
                record(Step::Connect);
            }
            f.TimerMbTimer();
            record(Step::Tick);
            if (f.DataValid && i % 25 == 24) {
                if (i % 50 == 49) {
                    f.ActionWrSetpointsExecute();
                    record(Step::WriteSetpoints);
                } else {
                    f.ActionSendCmd(f.ui.ActionCmdStop);
                    record(Step::Command);
                }
            }
            if (residentAtFirstBox == 0 && !rig.boxes.shown.empty())
                residentAtFirstBox = residentKiB();
        }
    };
    runPhase(quietPolls);
    const std::size_t quietSteps = steps;
    f.Disconnect();
    rig.sim.reset();
    const std::string firstLog = rig.logFile;
    rig.logFile = rig.dir.configHome() + "/sim-noisy.log";
    QVERIFY(rig.startSim({"--drop", "0.4", "--bad-crc", "0.1", "--seed", "11"}));
    runPhase(noisyPolls);
    const long residentAtEnd = residentKiB();
    seen.resize(steps);
    rig.sim.reset(); // the log is complete once the simulator has ended

    std::vector<Exchange> log = readExchanges(firstLog);
    const std::vector<Exchange> noisy = readExchanges(rig.logFile);
    log.insert(log.end(), noisy.begin(), noisy.end());

    // Replay the log through the rules and compare with each step the window took.
    std::size_t next = 0;
    bool connected = false, dataValid = false;
    int failCount = 0, version = 0, polls = 0, gaveUp = 0, confirmed = 0, reported = 0;
    std::size_t boxes = 0;
    QString lastBox;
    auto take = [&](const std::string& request) -> const Exchange* {
        if (next >= log.size())
            return nullptr;
        const Exchange& e = log[next++];
        return e.request == request ? &e : nullptr;
    };
    auto fail = [&](const std::string& reason) {
        if (++failCount < 3)
            return;
        ++boxes;
        lastBox =
            (dataValid ? zapp::texts::LinkErrorPrefix : QString()) + QString::fromStdString(reason);
        connected = dataValid = false;
        version = 0;
        ++gaveUp;
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        if (i == quietSteps) {
            connected = dataValid = false; // the test's own disconnect between the phases
            version = 0;
        }
        switch (s.step) {
        case Step::Connect:
            connected = true;
            failCount = 0;
            break;
        case Step::Tick: {
            ++polls;
            if (version == 0) {
                const Exchange* e = take(ReadRequestHex(1, 9));
                QVERIFY2(e, qPrintable(QStringLiteral("step %1: no version read logged").arg(i)));
                const std::string reason = reasonFor(*e, 5 + 2 * 9);
                if (!reason.empty()) {
                    fail(reason);
                    break;
                }
            }
            const Exchange* e = take(ReadRequestHex(1, 23));
            QVERIFY2(e, qPrintable(QStringLiteral("step %1: no poll logged").arg(i)));
            const std::string reason = reasonFor(*e, 5 + 2 * 23);
            if (!reason.empty()) {
                fail(reason);
                break;
            }
            failCount = 0;
            dataValid = true;
            version = 5;
            break;
        }
        case Step::WriteSetpoints:
        case Step::Command: {
            QVERIFY(next < log.size());
            const Exchange& e = log[next++];
            const bool isWrite = s.step == Step::WriteSetpoints;
            QVERIFY(e.request.rfind(isWrite ? "01 10 00 0D 00 0A 14" : "01 10 00 00 00 01 02", 0) ==
                    0);
            if (reasonFor(e, 8).empty()) {
                ++confirmed;
            } else {
                ++boxes;
                lastBox =
                    isWrite ? zapp::texts::SetpointWriteFailed : zapp::texts::CommandWriteFailed;
                ++reported;
            }
            break;
        }
        }
        const QString where = QStringLiteral("step %1 of %2").arg(i).arg(seen.size());
        QVERIFY2(s.connected == connected, qPrintable(where));
        QVERIFY2(s.failCount == failCount || !connected, qPrintable(where));
        QVERIFY2(s.dataValid == dataValid, qPrintable(where));
        QVERIFY2(s.boxes == boxes, qPrintable(where));
        QVERIFY2(s.lastBox == lastBox, qPrintable(where + QStringLiteral(": ") + s.lastBox));
    }
    QCOMPARE(next, log.size()); // every frame the tool sent is accounted for

    qInfo("%d polls, %d give-ups, %d writes and commands confirmed, %d reported; resident "
          "memory %ld KiB at the first message box, %ld KiB at the end",
          polls, gaveUp, confirmed, reported, residentAtFirstBox, residentAtEnd);
    QVERIFY(gaveUp >= 5);   // the noisy phase really exercised giving up and reconnecting
    QVERIFY(reported >= 1); // and a write or command that failed
#if !defined(__SANITIZE_ADDRESS__)
    // Everything a failure allocates is given back: no growth beyond allocator noise.
    QVERIFY2(
        residentAtEnd - residentAtFirstBox < 2048,
        qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(residentAtFirstBox).arg(residentAtEnd)));
#endif
}

QTEST_MAIN(TstSoak)
#include "tst_soak.moc"
