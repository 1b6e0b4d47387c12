#pragma once
// Frames and caption bars of the program's caption-less windows, window dragging, menu colours
// and the small window operations of the same family.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <array>
#include <functional>

#include "core/Context.h"

class QComboBox;
class QDialog;
class QMenu;
class QMenuBar;
class QWidget;

namespace kvq::ui {

using Aclr = std::array<Rgb, 3>;  // light, window, frame
inline constexpr Aclr kDefaultAclr = {Rgb{245, 245, 245}, Rgb{220, 220, 220}, Rgb{164, 164, 164}};

QColor toColor(const Rgb& rgb);
// The colour less delta in each component (buttons: light less 16).
QColor darker(const Rgb& rgb, int delta);
// The flat buttons of the program's dialogs: light less 16, light while focused.
QString buttonStyle(const Aclr& aclr);

// The window's tooltips (and its controls') drawn on the light colour of the set, framed in its
// line colour: the toolkit's tooltips otherwise keep the system's own colours.
void setToolTipColours(QWidget& window, const Aclr& aclr);

// A label's or button's caption that is wider than the control with this desktop's fonts gets
// a smaller size of its font until it fits (never below 6 points): the layout keeps its places.
void fitToWidth(QWidget& control);

// The top-left corner that centres a window of `size` in `area`. A window wider (taller) than
// the area starts at its left (top) edge instead and keeps its size: its first column, its
// caption and its buttons stay on the screen.
QPoint centredPosition(const QRect& area, const QSize& size);
// Moves a window there in its screen's available area.
void centreOnScreen(QWidget& window);

// The program's fonts, in one place: Arial of the size, bold when asked; Times for the titles
// of the start windows.
enum class Face { Arial, Times };
QFont lookFont(int points, bool bold = false, Face face = Face::Arial);

// The look of the program's dialogs: a fixed size, a background of the given colour (nothing
// of the system's colour shows through) and Arial of the given size (0: the font as it is).
void setWindowLook(QWidget& window, int width, int height, const QColor& background,
                   int fontPoints = 10);
// A list window: caption, modal, the look on the window colour of the set, centred on the
// primary screen.
void setUpListWindow(QDialog& window, const Context& ctx, const QString& caption, int width,
                     int height);

// A drop-down list of the names of a reference list, in its order, opening on the first.
QComboBox* refListBox(const RefList& list, QWidget* parent, const char* name);

// A label that reports clicks and the mouse entering and leaving it.
class ClickLabel : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    std::function<void(bool inside)> onHover;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

struct FramePair {
    QColor topLeft;
    QColor bottomRight;
};

// LBLBOX: adds the frame labels prefix1..prefix4 to the window and, with a caption, the caption
// bar CapBox (a click drags the window unless noDrag), the line Line1 and with closeGlyph the
// close cross lblCls.
void LBLBOX(QWidget& window, const QString& prefix, int top, int left, int bottom, int right,
            int thickness, const FramePair& colours, const QString& caption = {},
            bool closeGlyph = false, bool noDrag = false);

// MOVEACTIVEWINDOW: lets the window manager move the window with the mouse until the button is
// released. nullptr: the active window. False when nothing could be moved.
bool MOVEACTIVEWINDOW(QWidget* window = nullptr);

// Menu colour table: 28 colour values in the Windows form (red in the low byte).
using MenuColours = std::array<unsigned, 28>;
// The toolkit's own table, before the program sets it.
MenuColours defaultMenuColours();
// Entries 1..24 set from c1, c2, c3 and constants; 25..28 kept from current.
MenuColours menuColourTable(const MenuColours& current, unsigned c1, unsigned c2, unsigned c3);
// The style sheet that draws menu bars and menus with a table.
QString menuStyleSheet(const MenuColours& table);
// SETMENUTHEMES: every menu of the application is drawn with the table from then on.
void SETMENUTHEMES(const std::array<unsigned, 3>& colours);

// SHOWBTNDROPMENU: pops the menu up under the control, owned by its window.
void SHOWBTNDROPMENU(QWidget& control, QMenu& menu);

// MESSATIMETB: shows text on the window's control ButMess, sized to it; unless noWait, hides it
// again after the seconds or at the first key press. False when the window has no ButMess.
bool MESSATIMETB(QWidget& window, const QString& text, int seconds = 3, bool noWait = false);

// The cross-hair as the window's cursor.
void setCrossCursor(QWidget& window);
// A solid background for a menu bar, and for its menus too when submenus is true.
void setMenuBackground(QMenuBar& bar, const Rgb& rgb, bool submenus);

}  // namespace kvq::ui
