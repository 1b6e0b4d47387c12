/*
 * Helpers shared by the program's dialogs. They convert colours from Rgb triples and from packed
 * values with red in the low byte, set fixed window looks, centre windows, and provide the
 * clickable labels LBLBOX uses for frames, caption bars and a close cross. SETMENUTHEMES builds a
 * 28-entry table with menuColourTable, turns it into style-sheet text with menuStyleSheet, and
 * splices that text into the application style sheet between two marker comments. Repeated calls
 * therefore replace the block instead of adding another. MESSATIMETB runs a local event loop that
 * ends on a timer or on any key press.
 */
#include "ui/gui/WindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "ui/gui/QtText.h"

namespace kvq::ui {

QColor toColor(const Rgb& rgb) {
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Each component is clamped at 0, so {10, 200, 30} less 16 gives {0, 184, 14}.
QColor darker(const Rgb& rgb, int delta) {
    return QColor(std::max(0, rgb[0] - delta), std::max(0, rgb[1] - delta),
                  std::max(0, rgb[2] - delta));
}

// Argument order matters: %1 is the resting colour (light less 16), %2 the focused colour (light),
// and %3 the border in the frame colour.
QString buttonStyle(const Aclr& aclr) {
    return QStringLiteral(
               "QPushButton { background-color: %1; border: 1px solid %3; }"
               "QPushButton:focus { background-color: %2; }")
        .arg(darker(aclr[0], 16).name(), toColor(aclr[0]).name(), toColor(aclr[2]).name());
}

// The rule is appended to the window's existing sheet, so its other rules are kept. Calling this
// again adds a second QToolTip rule.
void setToolTipColours(QWidget& window, const Aclr& aclr) {
    window.setStyleSheet(
        window.styleSheet() +
        QStringLiteral("QToolTip { background-color: %1; color: black; border: 1px solid %2; }")
            .arg(toColor(aclr[0]).name(), toColor(aclr[2]).name()));
}

void fitToWidth(QWidget& control) {
    QFont font = control.font();
    // The font shrinks one point per step while the size hint is wider than the control, stopping
    // at 6. A font sized in pixels reports pointSize -1, so the loop never runs for it.
    while (control.sizeHint().width() > control.width() && font.pointSize() > 6) {
        font.setPointSize(font.pointSize() - 1);
        control.setFont(font);
    }
}

QPoint centredPosition(const QRect& area, const QSize& size) {
    // Example: area 0,0 1920x1080 and size 800x600 give centres (959,539) and (399,299), so the
    // corner is (560,240).
    QPoint at = area.center() - QRect(QPoint(0, 0), size).center();
    // Each axis is checked on its own: a window that is only too tall still centres horizontally.
    if (size.width() > area.width()) {
        at.setX(area.left());
    }
    if (size.height() > area.height()) {
        at.setY(area.top());
    }
    return at;
}

void centreOnScreen(QWidget& window) {
    // A window with no screen is not moved.
    if (const QScreen* screen = window.screen()) {
        window.move(centredPosition(screen->availableGeometry(), window.size()));
    }
}

QFont lookFont(int points, bool bold, Face face) {
    QFont font(face == Face::Times ? QStringLiteral("Times") : QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

void setWindowLook(QWidget& window, int width, int height, const QColor& background,
                   int fontPoints) {
    window.setFixedSize(width, height);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, background);
    window.setPalette(pal);
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // dialog.
    window.setAutoFillBackground(true);
    if (fontPoints > 0) {
        window.setFont(lookFont(fontPoints));
    }
}

void setUpListWindow(QDialog& window, const Context& ctx, const QString& caption, int width,
                     int height) {
    window.setWindowTitle(caption);
    window.setModal(true);
    setWindowLook(window, width, height, toColor(ctx.ACLR[1]));
    // Unlike centreOnScreen, this uses the primary screen and the requested size, not the window's
    // current screen and size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(centredPosition(screen->availableGeometry(), QSize(width, height)));
    }
}

QComboBox* refListBox(const RefList& list, QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const RefRow& r : list) {
        box->addItem(qs(r.name));
    }
    // An empty list leaves the box with no selection (-1) instead of an empty current entry.
    box->setCurrentIndex(list.empty() ? -1 : 0);
    return box;
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    // Only a left press with a handler set is consumed. Other presses, or a left press with no
    // handler, go on to QLabel as usual.
    if (e->button() == Qt::LeftButton && onClick) {
        onClick();
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

void ClickLabel::enterEvent(QEnterEvent* e) {
    if (onHover)
        onHover(true);
    QLabel::enterEvent(e);
}

void ClickLabel::leaveEvent(QEvent* e) {
    if (onHover)
        onHover(false);
    QLabel::leaveEvent(e);
}

namespace {

// Each strip is shown at once, because widgets added to a window that is already visible stay
// hidden until shown.
QLabel* solidLabel(QWidget& parent, const QString& name, int x, int y, int w, int h,
                   const QColor& colour) {
    auto* l = new QLabel(&parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    l->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
    l->show();
    return l;
}

}  // namespace

// The strips are prefix1 top, prefix2 left, prefix3 bottom and prefix4 right. The caption bar
// ignores top and left: it always starts at (0,1) and spans right - left, less 30 when the cross
// takes the corner.
void LBLBOX(QWidget& window, const QString& prefix, int top, int left, int bottom, int right,
            int thickness, const FramePair& colours, const QString& caption, bool closeGlyph,
            bool noDrag) {
    const int width = right - left;
    if (!caption.isEmpty()) {
        int barWidth = width;
        if (closeGlyph) {
            // The cross sits at right - 30 with y -8, so its 20-point glyph is centred in the
            // 25-pixel bar area.
            auto* cls = new ClickLabel(QString(QChar(0x00D7)), &window);
            cls->setObjectName(QStringLiteral("lblCls"));
            cls->setGeometry(right - 30, -8, 30, 34);
            QFont f = cls->font();
            f.setPointSize(20);
            f.setBold(true);
            cls->setFont(f);
            cls->setAlignment(Qt::AlignCenter);
            cls->setToolTip(QStringLiteral("Закрыть"));
            const QString base = QStringLiteral("background-color: %1; color: %2;");
            const QString bg = colours.topLeft.name();
            cls->setStyleSheet(base.arg(bg, QStringLiteral("#ffffff")));
            // Hover repaints the cross red while the mouse is inside and white when it leaves,
            // always on the bar's colour.
            cls->onHover = [cls, base, bg](bool inside) {
                cls->setStyleSheet(
                    base.arg(bg, inside ? QStringLiteral("#ff0000") : QStringLiteral("#ffffff")));
            };
            // QPointer turns a click after the window is destroyed into nothing instead of a call
            // on a dead widget.
            QPointer<QWidget> w(&window);
            cls->onClick = [w] {
                if (w)
                    w->close();
            };
            cls->show();
            barWidth -= 30;
        }
        auto* bar = new ClickLabel(caption, &window);
        bar->setObjectName(QStringLiteral("CapBox"));
        bar->setGeometry(0, 1, barWidth, 25);
        bar->setFont(lookFont(11));
        bar->setAlignment(Qt::AlignCenter);
        bar->setStyleSheet(
            QStringLiteral("background-color: %1; color: #ffffff;").arg(colours.topLeft.name()));
        if (!noDrag) {
            QPointer<QWidget> w(&window);
            // A press on the bar hands the move of the top-level window to the window manager
            // through MOVEACTIVEWINDOW.
            bar->onClick = [w] {
                if (w)
                    MOVEACTIVEWINDOW(w->window());
            };
        }
        bar->show();
        solidLabel(window, QStringLiteral("Line1"), 0, 27, width, 1, colours.topLeft);
    }
    solidLabel(window, prefix + "1", left, top, width, thickness, colours.topLeft);
    solidLabel(window, prefix + "2", left, top, thickness, bottom - top, colours.topLeft);
    solidLabel(window, prefix + "3", left, bottom, width, thickness, colours.bottomRight);
    // The right strip is one thickness taller so it reaches the bottom strip's lower edge.
    // Example: top 0, bottom 100, thickness 2 give height 102.
    solidLabel(window, prefix + "4", right, top, thickness, bottom - top + thickness,
               colours.bottomRight);
}

bool MOVEACTIVEWINDOW(QWidget* window) {
    // A nullptr window means the application's active window. Otherwise the top-level window that
    // holds the widget is moved.
    QWidget* w = window ? window->window() : QApplication::activeWindow();
    if (!w || !w->windowHandle())
        return false;
    // Returns false when the platform cannot start a system move.
    return w->windowHandle()->startSystemMove();
}

MenuColours defaultMenuColours() {
    // Light grey menus with a darker grey selection until the program sets its own.
    MenuColours blank{};
    // All 28 entries are first set to light grey. menuColourTable then overwrites 1..24, so 25..28
    // stay grey.
    blank.fill(0xF0F0F0);
    return menuColourTable(blank, 0xF0F0F0, 0xF0F0F0, 0xC0C0C0);
}

MenuColours menuColourTable(const MenuColours& current, unsigned c1, unsigned c2, unsigned c3) {
    constexpr unsigned black = 0x000000, white = 0xFFFFFF, grey = 0xA4A4A4;
    constexpr unsigned separator = 0xA3A9A8;  // (168,169,163)
    constexpr unsigned frame = 0x6A240A;      // (10,36,106)
    MenuColours t = current;
    // Entries, as menuStyleSheet reads them: 1-2 bar fill, 3 bar text, 4 selected bar text, 5
    // disabled bar text, 6-7 selected bar fill, 8 menu text, 9 selected text, 10 disabled text,
    // 11-12 menu fill, 13-14 selected fill, 15-16 disabled fill, 17-18 icon fill (c2 then c1),
    // 19-20 separator lines, 21-24 frame.
    const unsigned first24[24] = {c1,    c2,   black,     white, grey,  c3,    c3,    black,
                                  white, grey, c1,        c2,    c3,    c3,    c1,    c2,
                                  c2,    c1,   separator, white, frame, frame, frame, frame};
    std::copy(std::begin(first24), std::end(first24), t.begin());
    return t;
}

namespace {

QString css(unsigned colorref) {
    // Red is in the low byte, so 0x0000FF gives "#ff0000".
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF).name();
}

QString fill(unsigned start, unsigned end) {
    // Equal ends give a solid colour. Different ends give a vertical top-to-bottom gradient.
    if (start == end)
        return css(start);
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
        .arg(css(start), css(end));
}

constexpr int kMenuPadding = 3;
constexpr int kMenuItemPaddingV = 3;
constexpr int kMenuItemPaddingLeft = 12;
constexpr int kMenuItemPaddingRight = 24;

// These marker comments let SETMENUTHEMES find and replace its own block in the application's
// sheet.
const QString kMenuSheetBegin = QStringLiteral("/*menu colours*/");
const QString kMenuSheetEnd = QStringLiteral("/*end menu colours*/");

}  // namespace

QString menuStyleSheet(const MenuColours& t) {
    // Entries are 1-based in the table's description; t[i - 1] here.
    auto e = [&](int i) { return t[i - 1]; };
    QString s;
    s += QStringLiteral("QMenuBar { background: %1; color: %2; }\n")
             .arg(fill(e(1), e(2)), css(e(3)));
    s += QStringLiteral("QMenuBar::item { background: transparent; color: %1; }\n").arg(css(e(3)));
    s += QStringLiteral("QMenuBar::item:selected { background: %1; color: %2; }\n")
             .arg(fill(e(6), e(7)), css(e(4)));
    s += QStringLiteral("QMenuBar::item:disabled { color: %1; }\n").arg(css(e(5)));
    // A style sheet drops the style's own spacing: the menus get their margins back here, and
    // every item a border, so that the selected one's does not shift its text.
    s += QStringLiteral("QMenu { background: %1; color: %2; padding: %3px; }\n")
             .arg(fill(e(11), e(12)), css(e(8)))
             .arg(kMenuPadding);
    // Padding order is top, right, bottom, left: 3 vertical on both sides, 24 on the right and 12
    // on the left.
    s += QStringLiteral(
             "QMenu::item { padding: %1px %2px %1px %3px; border: 1px solid transparent; }\n")
             .arg(kMenuItemPaddingV)
             .arg(kMenuItemPaddingRight)
             .arg(kMenuItemPaddingLeft);
    s += QStringLiteral(
             "QMenu::item:selected { background: %1; color: %2; border: 1px solid %3; }\n")
             .arg(fill(e(13), e(14)), css(e(9)), css(e(21)));
    s += QStringLiteral("QMenu::item:disabled { background: %1; color: %2; }\n")
             .arg(fill(e(15), e(16)), css(e(10)));
    s += QStringLiteral("QMenu::icon { background: %1; }\n").arg(fill(e(17), e(18)));
    s += QStringLiteral(
             "QMenu::separator { height: 2px; border-top: 1px solid %1; border-bottom: 1px solid "
             "%2; }\n")
             .arg(css(e(19)), css(e(20)));
    return s;
}

void SETMENUTHEMES(const std::array<unsigned, 3>& c) {
    // Nothing happens without a QApplication, for example when only a core application exists.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // The table always starts from defaultMenuColours, so entries 25..28 never carry over from an
    // earlier call.
    const QString block = kMenuSheetBegin + "\n" +
                          menuStyleSheet(menuColourTable(defaultMenuColours(), c[0], c[1], c[2])) +
                          kMenuSheetEnd;
    QString sheet = app->styleSheet();
    const int from = sheet.indexOf(kMenuSheetBegin);
    const int to = sheet.indexOf(kMenuSheetEnd);
    // Removes the old block from the start marker through the end of the end marker. If either
    // marker is missing or they are out of order, nothing is removed and the new block is simply
    // appended.
    if (from >= 0 && to > from)
        sheet.remove(from, to + kMenuSheetEnd.size() - from);
    app->setStyleSheet(sheet + block);
}

void SHOWBTNDROPMENU(QWidget& control, QMenu& menu) {
    QWidget* w = control.window();
    // The control's window is raised and activated first, so the popup opens over an active
    // window.
    w->raise();
    w->activateWindow();
    // The menu opens at the control's bottom-left corner, in global coordinates.
    menu.popup(control.mapToGlobal(QPoint(0, control.height())));
}

bool MESSATIMETB(QWidget& window, const QString& text, int seconds, bool noWait) {
    // QPointer because events processed during the wait below can delete the control.
    QPointer<QWidget> mess = window.findChild<QWidget*>(QStringLiteral("ButMess"));
    if (!mess)
        return false;
    // A QLabel gets plain text, so markup in the text shows as written. Any other widget gets it
    // through its "text" property.
    if (auto* l = qobject_cast<QLabel*>(mess.data())) {
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
    } else
        mess->setProperty("text", text);
    // The width becomes the text's pixel advance plus 60; the height stays as it is.
    mess->resize(QFontMetrics(mess->font()).horizontalAdvance(text) + 60, mess->height());
    mess->show();
    // Pending events are processed so the text is painted before the wait, or before returning
    // with noWait.
    QCoreApplication::processEvents();
    if (noWait)
        return true;

    QEventLoop loop;
    // A negative number of seconds is clamped to 0, so the loop quits almost at once.
    QTimer::singleShot(std::max(0, seconds) * 1000, &loop, &QEventLoop::quit);
    struct KeyQuit : QObject {
        QEventLoop* loop;
        explicit KeyQuit(QEventLoop* l) : loop(l) {}
        // The filter returns false, so the key press is still delivered to its target after it
        // ends the wait.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                loop->quit();
            return false;
        }
    } filter(&loop);
    // The filter is installed on the whole application, so a key pressed in any window ends the
    // wait. It is removed before the filter goes out of scope.
    qApp->installEventFilter(&filter);
    loop.exec();
    qApp->removeEventFilter(&filter);
    if (mess)
        mess->hide();
    return true;
}

void setCrossCursor(QWidget& window) {
    window.setCursor(Qt::CrossCursor);
}

void setMenuBackground(QMenuBar& bar, const Rgb& rgb, bool submenus) {
    const QString colour = toColor(rgb).name();
    // The bar's whole style sheet is replaced, not added to.
    bar.setStyleSheet(submenus ? QStringLiteral("QMenuBar, QMenu { background: %1; }").arg(colour)
                               : QStringLiteral("QMenuBar { background: %1; }").arg(colour));
    bar.update();
}

}  // namespace kvq::ui
