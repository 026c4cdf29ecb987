#pragma once

class QWidget;

namespace zapp {

// The accelerator of a caption label ("&X" in a label that has a buddy) acts only while the
// control it points to can take the focus: enabled, shown and focusable. Otherwise the key goes
// on to the next control of the window with that letter, as if the label had none; with no such
// control it does nothing.
//
// Qt itself counts the label as long as the label is enabled, whatever its control: when that
// control is disabled and a button carries the same letter, Qt finds two owners of the key and
// only moves the focus between them, so the button is never pressed.
//
// Applies to every label-buddy pair of `window` that exists when it is called.
void ApplyLabelAcceleratorRule(QWidget* window);

} // namespace zapp
