#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/messageboxes.h"
#include "device/indications.h"
#include "device/setpoints.h"
#include "link/modbusrtu.h"
#include "session/pollcycle.h"
#include "session/statusview.h"
#include "ui_tform1.h"

class QLabel;
class QLineEdit;
class TShape;

// The main window. It owns the whole state of a session with a unit for the life of the
// program, and the handlers behind every control. The fields keep the names the operator
// documentation and the form use (hComm, MbAddr, Regs, ...); the Modbus session fields live
// in `Session` so that the link can work on them directly, the poll's in `Poll` so that the
// polling cycle can.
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
    zsession::PollState Poll;     // FailCount, FeatureLevel, PollCount, SetpointCount, Regs
    bool DataValid = false;
    bool RefreshSetpoints = false;
    // The parameters of the last accepted poll, slot by slot; -1 where there is none.
    std::array<std::int32_t, zdevice::SetpointSlotCount> SetpointValues{};
    // The DIP-switch word of the last accepted poll; none before the first one and after a
    // disconnect.
    std::optional<std::uint16_t> DipWord;

    // --- ordered tables of controls, filled once at start-up ------------------------------
    std::array<QLineEdit*, zdevice::SetpointSlotCount> SetpointEdits{};
    std::array<QLabel*, zdevice::SetpointSlotCount> SetpointLabels{};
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
    // The register image as the window shows it, at the accepted firmware level.
    zsession::StatusView CurrentStatus() const;
    // Calls `apply` for each bit indicator with what the view says of its indication.
    void ForEachBitIndication(
        const zsession::StatusView& view,
        const std::function<void(const Indicator&, const zsession::IndicationView&)>& apply) const;
    // Greys, or shows available, the bit indicators of one kind of availability: the look
    // before any unit has answered.
    void SetGroupAvailable(zdevice::Availability availability, bool available);
    void SetTextValid(QLineEdit* edit, bool valid);
    void FillControlTables();
    void ConnectHandlers();
    zapp::MessageBoxes& Boxes() { return *m_boxes; }

    std::unique_ptr<zapp::MessageBoxes> m_ownBoxes;
    zapp::MessageBoxes* m_boxes = nullptr;
    bool m_closed = false;
};
