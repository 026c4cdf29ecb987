#include "app/tform1.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QHash>
#include <QToolTip>

#include "app/accessibility.h"
#include "app/controlnames.h"
#include "app/formsetup.h"
#include "app/labelaccelerators.h"
#include "app/linktracelog.h"
#include "app/settings.h"
#include "app/tshape.h"
#include "app/tupdown.h"
#include "device/setpoints.h"
#include "device/valvestates.h"
#include "link/portmap.h"
#include "session/pollcycle.h"
#include "session/port.h"

TForm1::TForm1(zapp::MessageBoxes* boxes, QWidget* parent) : QWidget(parent) {
    if (boxes) {
        m_boxes = boxes;
    } else {
        m_ownBoxes = std::make_unique<zapp::QtMessageBoxes>();
        m_boxes = m_ownBoxes.get();
    }
    zapp::InstallAccessibility();
    // The controls are built in the font they keep, the tool-tip font that start-up gives the
    // window, so that each is measured once rather than again after a change of font.
    setFont(QToolTip::font());
    ui.setupUi(this);
    zapp::SetUpForm(this, ui);
    zapp::ApplyLabelAcceleratorRule(this);
    TimerMb.setInterval(zsession::PollPeriodMs);
    // A coarse timer may fire up to 5 % early; polls keep their full 250 ms apart.
    TimerMb.setTimerType(Qt::PreciseTimer);
    TimerMb.setSingleShot(false);
    ConnectHandlers();
    zapp::InstallLinkTrace(Session);
    FormCreate();
    // The idle-time rules are also in force before the first idle pass, so that the first frame
    // already shows every button as the rules have it.
    ActionList1Update();
}

TForm1::~TForm1() {
    // Destroying the window releases memory only; the port was closed by the close handler.
    // A window destroyed without being closed (tests) still must not leave a port open.
    if (!m_closed && Session.hComm != zlink::InvalidHandle)
        zsession::ClosePort(Session);
}

void TForm1::ConnectHandlers() {
    connect(&TimerMb, &QTimer::timeout, this, &TForm1::TimerMbTimer);
    connect(ui.EditMbAddr, &QLineEdit::textChanged, this, &TForm1::EditMbAddrChange);

    const std::pair<QAbstractButton*, QAction*> bindings[] = {
        {ui.ButtonConnect, ui.ActionConnect},       {ui.ButtonDisconnect, ui.ActionDisconnect},
        {ui.ButtonSearch, ui.ActionSearch},         {ui.Button2, ui.ActionEscSetpoints},
        {ui.Button1, ui.ActionWrSetpoints},         {ui.ButtonBitOpen, ui.ActionCmdOpen},
        {ui.ButtonBitClose, ui.ActionCmdClose},     {ui.ButtonBitStop, ui.ActionCmdStop},
        {ui.ButtonBitCln, ui.ActionCmdRstAbnormal}, {ui.ButtonBitOil, ui.ActionCmdOil},
    };
    for (const auto& [button, action] : bindings)
        zapp::BindButtonToAction(button, action);

    connect(ui.ActionConnect, &QAction::triggered, this, &TForm1::ActionConnectClick);
    connect(ui.ActionDisconnect, &QAction::triggered, this, &TForm1::ActionDisconnectClick);
    connect(ui.ActionSearch, &QAction::triggered, this, &TForm1::ActionSearchExecute);
    connect(ui.ActionEscSetpoints, &QAction::triggered, this, &TForm1::ActionEscSetpointsExecute);
    connect(ui.ActionWrSetpoints, &QAction::triggered, this, &TForm1::ActionWrSetpointsExecute);
    for (QAction* a : {ui.ActionCmdOpen, ui.ActionCmdClose, ui.ActionCmdStop,
                       ui.ActionCmdRstAbnormal, ui.ActionCmdOil})
        connect(a, &QAction::triggered, this, [this, a] { ActionSendCmd(a); });

    for (QLineEdit* e :
         {ui.EditOpenKVZ, ui.EditCloseKVO, ui.EditOpen, ui.EditClose, ui.EditOpenEnd,
          ui.EditCloseEnd, ui.EditStop, ui.EditDebounce, ui.EditSetpointChCount, ui.EditCmdCount})
        connect(e, &QLineEdit::textChanged, this, [this, e] { EditSetpoinstChange(e); });
    // A choice made by the operator, not one made by the program.
    connect(ui.ComboBoxIndMedUdef, qOverload<int>(&QComboBox::activated), this,
            &TForm1::ComboBoxIndMedUdefChange);

    connect(ui.Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui.Button4, &QPushButton::clicked, this, &TForm1::Button4Click);

    // The actions are brought up to date whenever the application falls idle.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TForm1::ActionList1Update);
}

// Qt has no notion of a visual theme that can be switched off; the nearest honest question is
// whether the application runs a style that draws with the desktop's theme rather than the
// plain classic look ("Windows"), which is what themed tab pages follow.
bool TForm1::VisualThemeActive() {
    const QStyle* s = QApplication::style();
    return s && s->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

namespace {

// The control of a name and type among the form's controls gathered by name; none for no name.
template <typename Control>
Control* Named(const QHash<QString, QObject*>& byName, const char* name) {
    return name ? qobject_cast<Control*>(byName.value(QLatin1String(name))) : nullptr;
}

} // namespace

void TForm1::FillControlTables() {
    // The form's controls by name, gathered in one walk of the form: asking the form for each of
    // the 250 names in turn would walk its 230 controls every time. Names within a form are
    // unique.
    QHash<QString, QObject*> byName;
    for (QObject* child : findChildren<QObject*>()) {
        const QString name = child->objectName();
        if (!name.isEmpty())
            byName.insert(name, child);
    }

    for (int i = 0; i < zdevice::SetpointSlotCount; ++i) {
        SetpointEdits[i] = Named<QLineEdit>(byName, zapp::SetpointNames[i].edit);
        SetpointLabels[i] = Named<QLabel>(byName, zapp::SetpointNames[i].label);
    }
    auto fill = [&byName](std::vector<Indicator>& table, const auto& names) {
        table.clear();
        for (const zapp::IndicatorNames& n : names)
            table.push_back({Named<TShape>(byName, n.shape), Named<QLabel>(byName, n.label)});
    };
    fill(IoShapes, zapp::IoIndicatorNames);
    fill(AbnormalShapes, zapp::AbnormalIndicatorNames);
    fill(BlockReasonShapes, zapp::BlockReasonIndicatorNames);
    fill(LastCmdShapes, zapp::LastCommandIndicatorNames);
    fill(ValveState1Shapes, zapp::ValveState1Names);
    fill(ValveState2Shapes, zapp::ValveState2Names);
    // Each caption names its indicator for assistive technology.
    for (const auto* table : {&IoShapes, &AbnormalShapes, &BlockReasonShapes, &LastCmdShapes,
                              &ValveState1Shapes, &ValveState2Shapes})
        for (const Indicator& ind : *table)
            ind.label->setBuddy(ind.shape);
}

void TForm1::FormCreate() {
    setFont(QToolTip::font());
    // Tab pages follow the theme: the window colour when themed, the button face when not.
    const QPalette::ColorRole pageRole = VisualThemeActive() ? QPalette::Base : QPalette::Button;
    for (QWidget* panel : {static_cast<QWidget*>(ui.Panel1), static_cast<QWidget*>(ui.Panel2),
                           static_cast<QWidget*>(ui.Panel3)}) {
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(pageRole);
    }
    ui.ComboBoxCom->clear();
    QStringList ports;
    ports.reserve(zlink::PortCount);
    for (int n = 1; n <= zlink::PortCount; ++n)
        ports.append(QString::fromStdString(zlink::PortName(n)));
    ui.ComboBoxCom->addItems(ports);
    ui.ComboBoxCom->setCurrentIndex(0);
    ui.EditMbAddr->setText(QStringLiteral("1"));
    ui.UpDown1->setPosition(1);
    Poll.FeatureLevel = 0;
    Session.CommTimeout = zlink::DefaultCommTimeoutMs;
    Session.hComm = zlink::InvalidHandle;

    const zapp::StoredSettings stored = zapp::LoadSettings();
    // An index outside the list leaves no port selected.
    ui.ComboBoxCom->setCurrentIndex(
        stored.commPort >= 0 && stored.commPort < ui.ComboBoxCom->count() ? stored.commPort : -1);
    ui.UpDown1->setPosition(static_cast<std::int16_t>(stored.rtuAddr));
    Session.CommTimeout = stored.timeout;

    FillControlTables();
    SetGroupAvailable(zdevice::Availability::Never, false);
    SetGroupAvailable(zdevice::Availability::HardwareInterlock, false);
    ui.ComboBoxIndMedUdef->setEnabled(false);
    ui.Label101->setEnabled(false);
    ui.PageControl->setCurrentIndex(0);

    DataValid = false;
    Poll.Regs.fill(0);
    SetpointValues.fill(-1);
    DipWord.reset();
    ShowSetpoints();
    ShowStatusBits();
    ShowValveStates();
    RefreshSetpoints = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    TimerMb.stop();
    zsession::ClosePort(Session);
    zapp::SaveSettings(ui.ComboBoxCom->currentIndex(),
                       static_cast<std::int16_t>(ui.UpDown1->position()), Session.CommTimeout);
}

void TForm1::Button3Click() {
    close();
}
