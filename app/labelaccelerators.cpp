#include "app/labelaccelerators.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QShortcutEvent>
#include <QWidget>

#include <vector>

namespace zapp {

namespace {

bool CanTakeFocus(const QWidget* w) {
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

// The key a caption gives its owner, empty for a caption without accelerator.
QKeySequence Accelerator(const QString& caption) {
    return QKeySequence::mnemonic(caption);
}

// Watches the shortcut events of the window's accelerator owners (labels with a buddy and
// buttons) and settles each key press by the rule above.
class LabelAcceleratorRule : public QObject {
  public:
    explicit LabelAcceleratorRule(QWidget* window) : QObject(window), m_window(window) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() && !Accelerator(label->text()).isEmpty())
                label->installEventFilter(this);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (!Accelerator(button->text()).isEmpty())
                button->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        const bool watchedActs = Acts(static_cast<QWidget*>(watched));
        // One owner of the key: Qt's own handling, unless it is a label whose control cannot
        // take the focus (the key has no other owner that Qt could see).
        if (!shortcut->isAmbiguous())
            return !watchedActs;
        // Several owners: only those that can act count.
        const std::vector<QWidget*> acting = ActingOwners(shortcut->key());
        if (acting.size() == 1) {
            Perform(acting.front());
            return true;
        }
        // None: nothing happens. Several: Qt moves the focus between them, as without the rule.
        return acting.empty() || !watchedActs;
    }

  private:
    // Whether an owner of an accelerator would do something if its key were its own.
    static bool Acts(const QWidget* owner) {
        if (const auto* label = qobject_cast<const QLabel*>(owner))
            return label->isEnabled() && label->isVisible() && CanTakeFocus(label->buddy());
        return owner->isEnabled() && owner->isVisible();
    }

    std::vector<QWidget*> ActingOwners(const QKeySequence& key) const {
        std::vector<QWidget*> out;
        for (QLabel* label : m_window->findChildren<QLabel*>())
            if (label->buddy() && Accelerator(label->text()) == key && Acts(label))
                out.push_back(label);
        for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>())
            if (Accelerator(button->text()) == key && Acts(button))
                out.push_back(button);
        return out;
    }

    // What the owner does with a key that is its own alone, as Qt does it.
    static void Perform(QWidget* owner) {
        if (auto* label = qobject_cast<QLabel*>(owner))
            owner = label->buddy();
        else if (auto* button = qobject_cast<QAbstractButton*>(owner)) {
            button->animateClick();
            return;
        }
        owner->setFocus(Qt::ShortcutFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(owner))
            button->animateClick();
        else
            owner->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    }

    QWidget* m_window;
};

} // namespace

void ApplyLabelAcceleratorRule(QWidget* window) {
    new LabelAcceleratorRule(window);
}

} // namespace zapp
