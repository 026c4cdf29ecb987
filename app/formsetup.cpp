#include "app/formsetup.h"

#include "app/buttonpictures.h"
#include "app/tshape.h"
#include "app/tupdown.h"
#include "ui_tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QScreen>

#include <algorithm>
#include <utility>
#include <vector>

namespace zapp {

namespace {

constexpr double DesignDpi = 120.0;
// The window's client area as designed.
constexpr int DesignWidth = 671;
constexpr int DesignHeight = 918;
// Width of the column of fields on the pages "Управление" and "Параметры" as designed; widened
// when the font needs more.
constexpr int DesignFieldWidth = 185;
// Smallest width of the port list as designed.
constexpr int DesignPortListWidth = 120;
// The button pictures are 16 x 16 pixels on a 96-dpi screen.
constexpr int PictureSide = 16;
constexpr double PictureDpi = 96.0;

int Scaled(double scale, int designed) {
    return qRound(designed * scale);
}

// Centres the window on its screen the first time it is shown, before it is mapped.
class CentreOnFirstShow : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            if (QScreen* screen = window->screen()) {
                const QRect area = screen->availableGeometry();
                const QRect frame = window->frameGeometry();
                window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
            }
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

// Gives every widget of a group the width of the widest of them (but at least `least`).
void EqualWidths(const std::vector<QWidget*>& widgets, int least) {
    int width = least;
    for (QWidget* w : widgets)
        width = std::max(width, w->sizeHint().width());
    for (QWidget* w : widgets)
        w->setFixedWidth(width);
}

// Gives the window its fixed size: as designed, scaled to the screen, unless the font in use needs
// more room. Then it takes the room its content needs, so that no caption or field is clipped.
void FitFormSize(QWidget* form) {
    const double scale = FormScale(form);
    QSize size(Scaled(scale, DesignWidth), Scaled(scale, DesignHeight));
    if (const QLayout* layout = form->layout())
        size = size.expandedTo(layout->totalMinimumSize());
    form->setFixedSize(size);
}

// Keeps groups of widgets at equal widths and the window at the size its content needs. Both
// follow from the font, and the program replaces the form's font after set-up, so they are worked
// out again on every font change. The size is worked out once the window is shown, when its layout
// is complete, and again whenever the layout changes.
class FontFollower : public QObject {
  public:
    explicit FontFollower(QWidget* form) : QObject(form), m_form(form) {
        form->installEventFilter(this);
    }
    // `designedLeast` is the group's smallest width as designed at 120 pixels per inch.
    void add(std::vector<QWidget*> widgets, int designedLeast = 0) {
        m_groups.push_back({std::move(widgets), designedLeast});
    }
    void apply() {
        const double scale = FormScale(m_form);
        for (const auto& group : m_groups)
            EqualWidths(group.widgets, Scaled(scale, group.designedLeast));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_form)
            return false;
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // The form hears of a new font after its children have taken it up.
            apply();
            if (m_form->isVisible())
                FitFormSize(m_form);
            break;
        case QEvent::Show:
            FitFormSize(m_form);
            break;
        case QEvent::LayoutRequest:
            if (m_form->isVisible())
                FitFormSize(m_form);
            break;
        default:
            break;
        }
        return false;
    }

  private:
    struct Group {
        std::vector<QWidget*> widgets;
        int designedLeast;
    };
    QWidget* m_form;
    std::vector<Group> m_groups;
};

} // namespace

double FormScale(const QWidget* form) {
    return form->logicalDpiY() / DesignDpi;
}

void SetUpForm(QWidget* form, Ui::TForm1& ui) {
    const double scale = FormScale(form);

    // A fixed dialog frame: title bar and close box, no minimise or maximise box, no resizing.
    form->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
    form->setFixedSize(Scaled(scale, DesignWidth), Scaled(scale, DesignHeight));
    form->installEventFilter(new CentreOnFirstShow(form));

    // The pages are filled by panels in the window colour; Qt keeps the system's window colour
    // (the background of edits and lists) in QPalette::Base, while QPalette::Window holds the
    // button face of dialogs.
    for (QWidget* panel : {ui.Panel1, ui.Panel2, ui.Panel3})
        panel->setBackgroundRole(QPalette::Base);

    // Indicators as laid out: filled with the button shadow, outlined with the button text; the
    // lubrication and hardware-interlock indications, unavailable until a unit says otherwise,
    // outlined with the button shadow.
    const QList<TShape*> shapes = form->findChildren<TShape*>();
    for (TShape* shape : shapes) {
        shape->setFixedSize(shape->sizeHint());
        shape->setBrushColor(ColorBtnShadow(shape->palette()));
        shape->setPenColor(ColorBtnText(shape->palette()));
    }
    for (TShape* shape : {ui.Shape41, ui.Shape43, ui.Shape46, ui.Shape31, ui.Shape52, ui.Shape47,
                          ui.Shape48, ui.Shape49})
        shape->setPenColor(ColorBtnShadow(shape->palette()));

    // The connection group: pictures above the captions, three buttons of one width.
    const int pictureSide = qRound(PictureSide * form->logicalDpiY() / PictureDpi);
    const struct {
        QToolButton* button;
        ButtonPicture picture;
    } pictured[] = {{ui.ButtonConnect, ButtonPicture::Connect},
                    {ui.ButtonDisconnect, ButtonPicture::Disconnect},
                    {ui.ButtonSearch, ButtonPicture::Search}};
    for (const auto& p : pictured) {
        p.button->setIcon(MakeButtonIcon(p.picture));
        p.button->setIconSize(QSize(pictureSide, pictureSide));
    }
    ui.ComboBoxCom->setMinimumWidth(Scaled(scale, DesignPortListWidth));
    ui.UpDown1->setAssociate(ui.EditMbAddr);

    // All fields of the pages "Управление" and "Параметры" form one column of equal width; each
    // stands in the right-hand column of a full-width group, so they line up at one distance from
    // the groups' left edges. Rows of buttons get buttons of one width.
    auto* widths = new FontFollower(form);
    widths->add({ui.ButtonConnect, ui.ButtonDisconnect, ui.ButtonSearch});
    widths->add({ui.EditCmdCount, ui.EditOpenKVZ, ui.EditCloseKVO, ui.EditOpen, ui.EditClose,
                 ui.EditOpenEnd, ui.EditCloseEnd, ui.EditStop, ui.EditDebounce,
                 ui.ComboBoxIndMedUdef, ui.EditSetpointChCount, ui.EditDIPMbAddr,
                 ui.EditDIPSolenoidPwr, ui.EditDIPKvoKvzInversion},
                DesignFieldWidth);
    widths->add(
        {ui.ButtonBitOpen, ui.ButtonBitClose, ui.ButtonBitOil, ui.ButtonBitStop, ui.ButtonBitCln});
    widths->add({ui.Button2, ui.Button1});
    widths->add({ui.Button4, ui.Button3});
    widths->apply();

    ui.PageControl->setCurrentIndex(0);
}

void BindButtonToAction(QAbstractButton* button, QAction* action) {
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

} // namespace zapp
