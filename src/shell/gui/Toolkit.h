#pragma once
// The window toolkit settings the whole program relies on.
#include <QApplication>

namespace kvq::shell {

// Enter moves the focus to the next control (the rule of ui/gui/EnterMovesFocus); Tab leaves
// grids and reaches tool bar buttons (ui/gui/KeyboardReach); every
// window without an icon of its own gets "MAIN"; tooltips are at most 500 pixels wide.
void applyToolkitSettings(QApplication& app);

// Makes the shell's images (":/LOGO", ":/MAIN") available; they live in a static library, whose
// resources are registered only when asked for. Safe to call more than once.
void loadResources();

}  // namespace kvq::shell
