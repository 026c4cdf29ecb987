#include "app/buttonpictures.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

namespace zapp {

namespace {

void DrawPlug(QPainter& p) {
    const QColor outline(60, 60, 60);
    const QColor body(140, 140, 140);
    const QColor light(215, 215, 215);
    p.save();
    // Drawn lying along the x axis, then turned so the pins point to the upper right and the
    // cable runs off to the lower left.
    p.translate(6.6, 6.4);
    p.rotate(-45.0);
    p.setPen(QPen(outline, 1.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-8.0, 0.0), QPointF(-3.0, 0.0));
    p.setPen(QPen(outline, 0.7));
    p.setBrush(light);
    p.drawRect(QRectF(1.8, -2.6, 3.6, 1.5));
    p.drawRect(QRectF(1.8, 1.1, 3.6, 1.5));
    QLinearGradient shade(QPointF(0.0, -3.6), QPointF(0.0, 3.6));
    shade.setColorAt(0.0, light);
    shade.setColorAt(1.0, body);
    p.setBrush(shade);
    p.setPen(QPen(outline, 0.9));
    p.drawRoundedRect(QRectF(-3.6, -3.6, 5.6, 7.2), 1.4, 1.4);
    p.restore();
}

void DrawBadge(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(160), 0.8));
    p.setBrush(fill);
    p.drawEllipse(QPointF(11.3, 11.3), 4.3, 4.3);
}

void DrawConnect(QPainter& p) {
    DrawPlug(p);
    DrawBadge(p, QColor(40, 170, 40));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF tick[] = {{9.0, 11.4}, {10.8, 13.2}, {13.7, 9.6}};
    p.drawPolyline(tick, 3);
}

void DrawDisconnect(QPainter& p) {
    DrawPlug(p);
    DrawBadge(p, QColor(215, 40, 35));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.0, 11.3), QPointF(13.6, 11.3));
}

void DrawSearch(QPainter& p) {
    // The handle first, so the rim of the lens overlaps its end.
    p.setPen(QPen(QColor(150, 80, 0), 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14.2, 14.2));
    p.setPen(QPen(QColor(255, 150, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14.2, 14.2));
    // The lens with a light reflex and a dark rim.
    QRadialGradient glass(QPointF(5.0, 5.0), 5.0);
    glass.setColorAt(0.0, QColor(225, 245, 255));
    glass.setColorAt(1.0, QColor(135, 205, 250));
    p.setBrush(glass);
    p.setPen(QPen(QColor(70, 70, 80), 1.4));
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
}

} // namespace

QPixmap DrawButtonPicture(ButtonPicture picture, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    switch (picture) {
    case ButtonPicture::Connect:
        DrawConnect(p);
        break;
    case ButtonPicture::Disconnect:
        DrawDisconnect(p);
        break;
    case ButtonPicture::Search:
        DrawSearch(p);
        break;
    }
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap GreyedPicture(const QPixmap& picture) {
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Lighten towards the button face so the picture reads as inactive.
            const int grey = 96 + qGray(line[x]) * 5 / 8;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

namespace {

// Draws a picture at the size and in the mode it is asked for, the first time it is asked for,
// and keeps it: a window shows each picture at one size, so drawing every size the icon might
// be asked for at start-up would be wasted.
class PictureIconEngine : public QIconEngine {
  public:
    explicit PictureIconEngine(ButtonPicture picture) : m_picture(picture) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return QPixmap();
        auto& drawn = m_drawn[mode == QIcon::Disabled];
        auto it = drawn.find(side);
        if (it == drawn.end()) {
            const QPixmap picture = DrawButtonPicture(m_picture, side);
            it = drawn.emplace(side, mode == QIcon::Disabled ? GreyedPicture(picture) : picture)
                     .first;
        }
        return it->second;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        const QSize shown = picture.deviceIndependentSize().toSize();
        painter->drawPixmap(
            QRect(QPoint(), shown).translated(rect.center() - QRect(QPoint(), shown).center()),
            picture);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ButtonPicture"); }
    QIconEngine* clone() const override { return new PictureIconEngine(*this); }

  private:
    ButtonPicture m_picture;
    std::map<int, QPixmap> m_drawn[2]; // by side: [0] as drawn, [1] greyed
};

} // namespace

QIcon MakeButtonIcon(ButtonPicture picture) {
    return QIcon(new PictureIconEngine(picture));
}

} // namespace zapp
