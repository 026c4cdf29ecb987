#pragma once

#include <QIcon>
#include <QPixmap>

namespace zapp {

// The pictures of the three connection buttons, drawn rather than loaded from files so that
// they stay sharp at every screen density.
enum class ButtonPicture {
    Connect,    // a grey cable plug with a green round badge bearing a white tick
    Disconnect, // the same plug with a red round badge bearing a white bar
    Search,     // a magnifying glass with a light-blue lens and an orange handle
};

// The picture drawn into a square of side x side pixels on a transparent background; the
// drawing is laid out on a 16 x 16 grid and scaled.
QPixmap DrawButtonPicture(ButtonPicture picture, int side);

// The grey version shown while a button is disabled: every pixel turned to its grey level and
// lightened, transparency kept.
QPixmap GreyedPicture(const QPixmap& picture);

// An icon that draws the picture at whatever size and density it is shown at, when first shown,
// with the grey version as its QIcon::Disabled pixmaps.
QIcon MakeButtonIcon(ButtonPicture picture);

} // namespace zapp
