#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/messageboxes.h"
#include "device/indications.h"
#include "device/registers.h"
#include "link/modbusrtu.h"
#include "ui_tform1.h"

class QLabel;
class QLineEdit;
class TShape;

// The main window. It owns the whole state of a session with a unit for the life of the
// program, and the handlers behind every control. The fields keep the names the operator
// documentation and the form use (hComm, MbAddr, Regs, ...); the Modbus session fields live
// in `Session` so that the link can work on them directly.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    // `boxes` replaces the real message boxes (tests script them); null means the real ones.
    explicit TForm1(zapp::MessageBoxes* boxes = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1 ui;
    QTimer TimerMb;
    // The file whose version block the About box shows; empty: the program's own file.
    QString VersionFile;

    // --- session state --------------------------------------------------------------------
    zlink::ModbusSession Session; // hComm, MbAddr, CommTimeout, LastError, TxFrame, RxFrame
    std::int32_t FailCount = 0;
    bool DataValid = false;
    std::int32_t FeatureLevel = 0;
    std::int32_t PollCount = 0;
    std::int32_t SetpointCount = 0;
    bool RefreshSetpoints = false;
    std::array<std::uint16_t, zdevice::RegisterCount> Regs{};
    std::array<std::int32_t, 11> SetpointValues{};

    // --- ordered tables of controls, filled once at start-up ------------------------------
    std::array<QLineEdit*, 10> SetpointEdits{};
    std::array<QLabel*, 10> SetpointLabels{};
    struct Indicator {
        TShape* shape;
        QLabel* label;
    };
    std::vector<Indicator> IoShapes, AbnormalShapes, BlockReasonShapes, LastCmdShapes;
    std::vector<Indicator> ValveState1Shapes, ValveState2Shapes;

    // --- connection and polling -----------------------------------------------------------
    int ParseMbAddr();
    void EditMbAddrChange();
    void ActionConnectClick();
    void ActionDisconnectClick();
    void Disconnect();
    void TimerMbTimer();
    void ActionList1Update();
    int OpenCommPort();
    void ShowLinkError(const QString& reason);

    // --- indicators -----------------------------------------------------------------------
    void ShowStatusBits();
    void ShowValveStates();

    // --- parameters -----------------------------------------------------------------------
    bool SetpointInRange(std::int32_t value, int slot) const;
    bool ReadSetpointEdit(QLineEdit* edit, std::int32_t& value, int slot) const;
    void ShowSetpoint(QLineEdit* edit, std::int32_t value, int slot);
    void ShowSetpoints();
    void EditSetpoinstChange(QObject* sender);
    void ComboBoxIndMedUdefChange();
    void ActionEscSetpointsExecute();
    void ActionWrSetpointsExecute();

    // --- remote commands and search -------------------------------------------------------
    void ActionSendCmd(QObject* sender);
    void ActionSearchExecute();

    // --- start-up, shutdown, About --------------------------------------------------------
    void FormCreate();
    void Button3Click();
    void Button4Click();
    static bool VisualThemeActive();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormClose();
    void ApplyFeatureLevel(bool firstAcceptedPoll);
    // One group of bit indicators: its shapes and the description of the register it shows.
    struct BitGroup {
        const std::vector<Indicator>* shapes;
        const zdevice::BitTable* data;
    };
    std::array<BitGroup, 4> BitGroups() const;
    void SetGroupAvailable(zdevice::Availability availability, bool available);
    void SetTextValid(QLineEdit* edit, bool valid);
    void FillControlTables();
    void ConnectHandlers();
    zapp::MessageBoxes& Boxes() { return *m_boxes; }

    std::unique_ptr<zapp::MessageBoxes> m_ownBoxes;
    zapp::MessageBoxes* m_boxes = nullptr;
    bool m_closed = false;
};
