#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/messageboxes.h"
#include "app/tform1.h"
#include "tests/support/simprocess.h"
#if defined(_WIN32)
#include "tests/support/wineuserplace.h"
#else
#include "tests/support/portmapdir.h"
#endif

// Message boxes that record what they would show and answer questions from a script.
class ScriptedBoxes : public zapp::MessageBoxes {
  public:
    struct Shown {
        QString kind; // "stop", "question", "information"
        QString caption;
        QString text;
    };
    void Stop(QWidget*, const QString& text) override;
    bool Question(QWidget*, const QString& text) override;
    void Information(QWidget*, const QString& caption, const QString& text) override;

    std::vector<Shown> shown;
    std::deque<bool> answers;         // answers to questions, in order; No when the script runs out
    std::function<void()> onQuestion; // runs while a question is "open"

    QStringList texts() const;
};

// One window test: a throwaway configuration folder (under Wine: the window's registry key
// cleared, and a folder for files), a simulated unit mapped as COM1 (when asked for), the real
// window with scripted boxes, and the simulator's frame log.
class WindowRig {
  public:
    WindowRig();
    ~WindowRig();

    // Starts zrt1-sim as COM1 with the given extra arguments, logging every frame.
    bool startSim(const std::vector<std::string>& args);
    // Creates the window (after the settings file has been prepared, if a test wants that).
    TForm1& makeForm();
    TForm1& form() { return *m_form; }

    // Connects to the address in the address field and runs `ticks` timer ticks.
    void connect(int ticks);
    void tick(int n = 1);

    // Under Wine a hang-up that comes while a read waits ends the read as a time-out would,
    // and the port failure shows only at the exchange after it. There the tests that need the
    // failure at the exchange itself have the line hang up just before it instead: the
    // simulator ends, which closes its end of the line. Elsewhere nothing happens here.
    void hangUpNowUnderWine();

    // Requests the tool has sent, as hex, in order ("rx" frames of the simulator's log).
    std::vector<std::string> requests(std::size_t atLeast, int timeoutMs = 3000) const;

#if defined(_WIN32)
    ztest::WineUserPlace dir;
#else
    ztest::PortMapDir dir;
#endif
    ScriptedBoxes boxes;
    std::unique_ptr<ztest::SimProcess> sim;
    std::string logFile;

  private:
    std::unique_ptr<TForm1> m_form;
};

// Another program holding a port open for as long as the object lives.
class PortHeldElsewhere {
  public:
    explicit PortHeldElsewhere(const std::string& port);
    ~PortHeldElsewhere();
    bool held() const { return m_handle != zlink::InvalidHandle; }

  private:
    zlink::ModbusSession m_session;
    int m_handle;
};

// The request hex of a function-3 read from register 0 of `count` registers at `addr`.
std::string ReadRequestHex(int addr, int count);
