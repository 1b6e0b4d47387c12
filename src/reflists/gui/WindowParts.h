#pragma once
// Pieces the three reference list windows share: the caption labels, the hint and the six-item
// context menus (their look is ui::setUpListWindow).
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <array>

#include "core/Context.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reflists {

// A caption label above a list (Arial 11, grey until its list is active).
QLabel* captionLabel(QWidget* parent, const char* name, const QString& text);

// The hint about the context menu under the lists (Arial 9).
QLabel* hintLabel(QWidget* parent);

// A context menu of six items: three short ones in the main menu's font, then three long ones.
// Items i and i + 3 do the same; the objectNames are actAdd, actEdit, actDelete, actAdd2,
// actEdit2, actDelete2.
struct SixItemMenu {
    QMenu* menu = nullptr;
    std::array<QAction*, 6> items{};
};
SixItemMenu sixItemMenu(QWidget* parent, const char* name, const std::array<QString, 3>& longItems);

// Colours the caption labels lbl1..lbl<count> of the window: the active list's black, the
// others grey.
void GOTFOCUSSPIS(int count, int active, QWidget* window);

}  // namespace kvq::reflists
