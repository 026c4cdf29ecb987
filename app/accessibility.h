#pragma once

namespace zapp {

// Installs, once per program, the accessible interfaces the window's own controls need beyond
// what Qt gives them, so that a screen reader or a test tool can read and work the window:
// - an indicator (TShape) is named by its caption and tells whether it is lit;
// - a tool button pressed through the accessibility bridge returns at once and clicks after;
// - a drop-down list that accepts only its items is announced by the item it holds, and by
//   nothing when it holds none (its caption reaches the reader as its label).
// Call it before the first control is built, so that no control is met with another interface.
void InstallAccessibility();

} // namespace zapp
