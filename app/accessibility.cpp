#include "app/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QToolButton>

#include "app/apptexts.h"
#include "app/tshape.h"

namespace zapp {

namespace {

// A caption as it is read out: without its accelerator marks ("&&" stands for one "&").
QString WithoutAccelerator(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i >= text.size())
            break;
        out += text[i];
    }
    return out;
}

// An indicator lamp. Its caption label is its buddy, so Qt names it by the caption and relates
// the two. Whether it is lit is told in two ways:
// - the description (and the value) is "горит", "не горит" or "не поддерживается блоком";
//   screen readers speak the description after the name and role, and a test tool reads it;
// - the states: checkable always, checked while lit, disabled while the connected unit does
//   not support the indication (then it is never lit).
// The role is a graphic (an image to AT-SPI), which readers announce; Qt's "indicator" role has
// no AT-SPI counterpart and would be skipped.
class IndicatorAccessible : public QAccessibleWidget {
  public:
    explicit IndicatorAccessible(TShape* shape) : QAccessibleWidget(shape, QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.checkable = true;
        s.checked = Lit();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description || t == QAccessible::Value) {
            if (!widget()->isEnabled())
                return texts::IndicatorUnavailable;
            return Lit() ? texts::IndicatorLit : texts::IndicatorUnlit;
        }
        return QAccessibleWidget::text(t);
    }

  private:
    bool Lit() const { return static_cast<const TShape*>(widget())->brushColor() == ColorLime(); }
};

// A tool button without a menu. Qt's own interface clicks such a button inside the press, so a
// press that opens a modal box would not return to the bridge until the box is closed (and the
// client gives up). Here a press works like Qt's push buttons: the button is shown pressed and
// clicks when control is back in the event loop.
class ToolButtonAccessible : public QAccessibleWidget {
  public:
    explicit ToolButtonAccessible(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::PushButton) {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QAccessible::Role role() const override {
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = Button()->isCheckable();
        s.checked = Button()->isChecked();
        s.pressed = Button()->isDown();
        if (Button()->autoRaise())
            s.hotTracked = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        QString str;
        if (t == QAccessible::Name) {
            str = widget()->accessibleName();
            if (str.isEmpty())
                str = WithoutAccelerator(Button()->text());
        } else if (t == QAccessible::Accelerator) {
            str = QKeySequence::mnemonic(Button()->text()).toString(QKeySequence::NativeText);
        }
        return str.isEmpty() ? QAccessibleWidget::text(t) : str;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName != pressAction())
            return QAccessibleWidget::doAction(actionName);
        if (widget()->isEnabled())
            Button()->animateClick();
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == pressAction())
            return {QKeySequence::mnemonic(Button()->text()).toString()};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

  private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

// A drop-down list that accepts only its items. Qt names such a list by its current item and,
// when it holds none, by its caption label; a reader would then announce the caption as if it
// were the chosen item. Here both name and value are the current item, empty when there is none;
// the caption stays the list's label (relation), as for every list with a buddy.
class DropDownListAccessible : public QAccessibleWidget {
  public:
    explicit DropDownListAccessible(QComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = List()->view()->isVisible();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
#ifndef Q_OS_UNIX
            // Elsewhere the bridges take the name for the caption, as Qt has it.
            return QAccessibleWidget::text(t);
#endif
        case QAccessible::Value:
            return List()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The one child is the list of items that drops down.
    int childCount() const override {
        return 1;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == List()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override {
        return nullptr;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName != showMenuAction() && actionName != pressAction())
            return QAccessibleWidget::doAction(actionName);
        if (List()->view()->isVisible())
            List()->hidePopup();
        else
            List()->showPopup();
    }

  private:
    QComboBox* List() const {
        return static_cast<QComboBox*>(widget());
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TShape"))
        return new IndicatorAccessible(static_cast<TShape*>(object));
    if (className == QLatin1String("QToolButton")) {
        auto* button = static_cast<QToolButton*>(object);
        // Buttons with a menu keep Qt's interface, which knows menus.
        if (!button->menu() && !button->defaultAction())
            return new ToolButtonAccessible(button);
    }
    if (className == QLatin1String("QComboBox")) {
        auto* list = static_cast<QComboBox*>(object);
        if (!list->isEditable())
            return new DropDownListAccessible(list);
    }
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

} // namespace zapp
