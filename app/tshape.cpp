/*
 * Draws a round indicator whose fill and outline colours are set by its owner; each setter
 * repaints only when the colour actually changes. The widget has a fixed size scaled from an
 * 18-pixel design at 120 dpi, and the circle is centred in whatever area it gets. A new shape
 * starts with the palette's shadow fill and button-text outline.
 */
#include "app/tshape.h"

#include <QPainter>

#include <algorithm>

namespace {
// The circle's diameter as designed at 120 pixels per inch.
constexpr int DesignDiameter = 18;
constexpr double DesignDpi = 120.0;
} // namespace

TShape::TShape(QWidget* parent)
    : QWidget(parent), m_brushColor(zapp::ColorBtnShadow(palette())),
      m_penColor(zapp::ColorBtnText(palette())) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TShape::setBrushColor(const QColor& color) {
    if (color == m_brushColor)
        return;
    m_brushColor = color;
    update();
}

void TShape::setPenColor(const QColor& color) {
    if (color == m_penColor)
        return;
    m_penColor = color;
    update();
}

QSize TShape::sizeHint() const {
    // For example, at 96 dpi 18 * 96 / 120 = 14.4 rounds to 14 pixels, and at 144 dpi 21.6 rounds
    // to 22.
    const int side = qRound(DesignDiameter * logicalDpiY() / DesignDpi);
    return QSize(side, side);
}

QSize TShape::minimumSizeHint() const {
    return sizeHint();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_penColor);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.setBrush(m_brushColor);
    // The largest circle that fits, with the one-pixel outline kept inside the widget.
    const qreal side = std::min(width(), height()) - 1.0;
    // For a 20 x 14 widget, side is 13 and the circle starts at (3.5, 0.5), which keeps the
    // antialiased one-pixel pen inside the widget.
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawEllipse(circle);
}
