/*
 * Drives the real window in tests. ScriptedBoxes records every box the window would show.
 * WindowRig owns the configuration folder, an optional zrt1-sim whose frames go to logFile, and
 * the form. makeForm must run before connect, tick or form, because they dereference the form.
 */
#include "tests/window/windowfixture.h"

#include <QtGlobal>

#include "link/modbusrtu.h"
#include "tests/support/hex.h"
#include "tests/support/wine.h"

void ScriptedBoxes::Stop(QWidget*, const QString& text) {
    shown.push_back({QStringLiteral("stop"), QString(), text});
}

// The hook runs after the question is recorded and before the answer is taken, so it sees the
// question in shown. An empty script answers No.
bool ScriptedBoxes::Question(QWidget*, const QString& text) {
    shown.push_back({QStringLiteral("question"), QString(), text});
    if (onQuestion)
        onQuestion();
    if (answers.empty())
        return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

void ScriptedBoxes::Information(QWidget*, const QString& caption, const QString& text) {
    shown.push_back({QStringLiteral("information"), caption, text});
}

QStringList ScriptedBoxes::texts() const {
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

WindowRig::WindowRig() {
    logFile = dir.configHome() + "/sim.log";
}

// The form holds a pointer to boxes, so it goes first, then the simulator; both are gone before
// boxes and dir are destroyed.
WindowRig::~WindowRig() {
    m_form.reset();
    sim.reset();
}

bool WindowRig::startSim(const std::vector<std::string>& args) {
    // --log points the simulator at logFile, where requests() and the trace test read its frames.
    std::vector<std::string> all = {"--com", "1", "--log", logFile};
    all.insert(all.end(), args.begin(), args.end());
    sim = std::make_unique<ztest::SimProcess>(all);
    if (!sim->started())
        qWarning("zrt1-sim did not start: %s", sim->error().c_str());
    return sim->started();
}

TForm1& WindowRig::makeForm() {
    m_form = std::make_unique<TForm1>(&boxes);
    return *m_form;
}

void WindowRig::connect(int ticks) {
    m_form->ActionConnectClick();
    m_form->ActionList1Update();
    tick(ticks);
}

void WindowRig::tick(int n) {
    for (int i = 0; i < n; ++i) {
        m_form->TimerMbTimer();
        m_form->ActionList1Update();
    }
}

void WindowRig::hangUpNowUnderWine() {
    if (ztest::RunsUnderWine())
        sim->stop();
}

std::vector<std::string> WindowRig::requests(std::size_t atLeast, int timeoutMs) const {
    return ztest::SimProcess::WaitForFrames(logFile, "rx", atLeast, timeoutMs);
}

// The bytes are addr, function 3, start register 0 in two bytes, then count in two bytes with the
// high one fixed at 0, so count must be 0-255. The CRC follows, low byte first; addr 1 and count 9
// give 01 03 00 00 00 09 and two CRC bytes.
std::string ReadRequestHex(int addr, int count) {
    ztest::Bytes f = {static_cast<std::uint8_t>(addr), 3, 0, 0, 0,
                      static_cast<std::uint8_t>(count)};
    const std::uint16_t crc = zlink::ModbusCrc16(f.data(), f.size());
    f.push_back(crc & 0xFF);
    f.push_back(crc >> 8);
    return ztest::ToHex(f);
}

PortHeldElsewhere::PortHeldElsewhere(const std::string& port)
    : m_handle(zlink::OpenCommPort(m_session, port)) {}

PortHeldElsewhere::~PortHeldElsewhere() {
    zlink::CloseSerial(m_handle);
}
