/*
 * Implements a numeric spinner of two auto-repeating arrow buttons stacked in a column, keeping an
 * integer position within the range and mirroring it into an optional QLineEdit. Arrows, Up and
 * Down keys and the wheel all go through stepBy, which clamps or wraps and then calls setPosition
 * to write the text into the edit. The edit's textChanged comes back through followAssociateText,
 * where storePosition ignores the unchanged value, so the round trip stops. An event filter on the
 * edit forwards its arrow keys and makes the spinner follow the edit's enabled state.
 */
#include "app/tupdown.h"

#include "parse/texttoint.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The spinner's width as designed at 120 pixels per inch.
constexpr int DesignWidth = 17;
constexpr double DesignDpi = 120.0;

// The arrows take no focus, so keyboard focus stays on the spinner or its edit. The Ignored size
// policy lets the two buttons share the spinner's height equally.
QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}
} // namespace

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), m_up(MakeArrow(this, Qt::UpArrow)), m_down(MakeArrow(this, Qt::DownArrow)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_up);
    column->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

// Keeps minimum no greater than maximum by raising maximum. For example, a range of 0..100 given
// setMinimum(150) becomes 150..150 with position 150. The edit's text is not rewritten here.
void TUpDown::setMinimum(int minimum) {
    m_minimum = minimum;
    m_maximum = std::max(m_maximum, minimum);
    storePosition(std::clamp(m_position, m_minimum, m_maximum));
}

void TUpDown::setMaximum(int maximum) {
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    storePosition(std::clamp(m_position, m_minimum, m_maximum));
}

void TUpDown::setPosition(int position) {
    storePosition(std::clamp(position, m_minimum, m_maximum));
    if (QLineEdit* edit = associate())
        edit->setText(QString::number(m_position));
}

// With wrap on, going past one end jumps to the other end without carrying the remainder. In a
// range of 1..32, stepping +1 from 32 gives 1, and stepping +3 from 30 also gives 1.
void TUpDown::stepBy(int steps) {
    // Computed in 64 bits so that a range reaching the ends of int cannot overflow.
    long long target = static_cast<long long>(m_position) + steps;
    if (m_wrap) {
        if (target > m_maximum)
            target = m_minimum;
        else if (target < m_minimum)
            target = m_maximum;
    }
    target = std::clamp<long long>(target, m_minimum, m_maximum);
    setPosition(static_cast<int>(target));
}

// The previous edit loses the filter and connections first, so it no longer drives this spinner.
void TUpDown::setAssociate(QLineEdit* edit) {
    if (m_associate) {
        m_associate->removeEventFilter(this);
        disconnect(m_associate, nullptr, this, nullptr);
    }
    m_associate = edit;
    if (!edit)
        return;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &TUpDown::followAssociateText);
    setEnabled(edit->isEnabled());
}

QSize TUpDown::sizeHint() const {
    const int width = qRound(DesignWidth * logicalDpiY() / DesignDpi);
    // The height follows the edit so the arrows line up with it; with no edit the spinner is twice
    // as tall as it is wide.
    const int height = m_associate ? m_associate->sizeHint().height() : 2 * width;
    return QSize(width, height);
}

QSize TUpDown::minimumSizeHint() const {
    return sizeHint();
}

void TUpDown::keyPressEvent(QKeyEvent* event) {
    if (!stepKey(event->key()))
        QWidget::keyPressEvent(event);
}

void TUpDown::wheelEvent(QWheelEvent* event) {
    // One step per notch of 120; finer wheels add up until a notch is reached.
    m_wheelRemainder += event->angleDelta().y();
    // Integer division truncates toward zero, so two events of 60 give no step and then one step.
    // An event of -90 gives no step and leaves -90 in the remainder.
    const int steps = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

// An arrow key in the edit returns true, which consumes the event so the edit does not handle it
// as well. A disabled spinner lets the keys through to the edit.
bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate) {
        if (event->type() == QEvent::EnabledChange) {
            setEnabled(m_associate->isEnabled());
        } else if (event->type() == QEvent::KeyPress && isEnabled()) {
            // The arrow keys in the edit step the spinner, as they do on the spinner itself.
            if (stepKey(static_cast<QKeyEvent*>(event)->key()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Non-numbers and out-of-range numbers are ignored, and the text is never rewritten here, so
// partial typing is left alone.
void TUpDown::followAssociateText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const auto value = zparse::TextToInt(std::string_view(utf8.constData(), utf8.size()));
    if (value && *value >= m_minimum && *value <= m_maximum)
        storePosition(*value);
}

// Emits positionChanged only for a real change; this is what ends the text round trip with the
// edit.
void TUpDown::storePosition(int position) {
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}

bool TUpDown::stepKey(int key) {
    if (key == Qt::Key_Up) {
        stepBy(1);
        return true;
    }
    if (key == Qt::Key_Down) {
        stepBy(-1);
        return true;
    }
    return false;
}
