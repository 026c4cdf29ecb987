#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace zapp {

// Fill of a lit indicator: pure green.
inline QColor ColorLime() {
    return QColor(0, 255, 0);
}

// The system colours the indicators are drawn with, taken from the palette by role so that they
// follow the desktop's colour scheme. Qt's Windows theme fills QPalette::Button from the
// button-face colour, QPalette::ButtonText from the button-text colour and QPalette::Dark from the
// button-shadow colour (QPalette::Shadow is the darker 3D shadow), so Dark is the honest match.
inline QColor ColorBtnFace(const QPalette& palette) {
    return palette.color(QPalette::Button);
}
inline QColor ColorBtnText(const QPalette& palette) {
    return palette.color(QPalette::ButtonText);
}
inline QColor ColorBtnShadow(const QPalette& palette) {
    return palette.color(QPalette::Dark);
}

} // namespace zapp

// A round status indicator: a circle filled with the brush colour and outlined with the pen
// colour, centred in the widget. The colours are painted as set; whether the indication is
// available is shown by the colours the owner chooses, not by greying the circle.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)

  public:
    explicit TShape(QWidget* parent = nullptr);

    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor& color);
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_brushColor;
    QColor m_penColor;
};
