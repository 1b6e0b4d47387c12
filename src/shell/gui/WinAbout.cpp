/*
 * Builds the frameless modal About box: a fixed 520x180 window in the colours of ctx.ACLR, holding
 * the logo, the version from ctx.CVER, the title and a subtitle, with a frame drawn around them
 * and the box centred on the primary screen. Every child ignores the mouse, so any press reaches
 * the dialog itself and closes it as accepted. ABOUTPROG shows the box modally over the active
 * window and waits until it is clicked.
 */
#include "shell/gui/WinAbout.h"

#include <QApplication>
#include <QIcon>

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

#include "shell/gui/Toolkit.h"

namespace kvq::shell {

namespace {

// Creates a transparent label at x,y. An empty colour keeps the default text colour; any other
// value is inserted as a style-sheet colour.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, int x,
              int y, const QString& colour = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    if (!colour.isEmpty()) {
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    } else {
        l->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    l->adjustSize();
    // Where the font here is wider than the one the layout was made for, the text is made
    // smaller rather than cut at the frame.
    const int room = parent->width() - 4 - x;
    QFont f = font;
    // The font shrinks in steps of half a point and never goes below 6 points; a label that is
    // still too wide at that size stays wider than the room.
    while (l->width() > room && f.pointSizeF() > 6) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        l->setFont(f);
        l->adjustSize();
    }
    l->move(x, y);
    return l;
}

}  // namespace

WinAbout::WinAbout(const Context& ctx, QWidget* parent) : QDialog(parent) {
    shell::loadResources();
    setObjectName(QStringLiteral("WinAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    const auto& aclr = ctx.ACLR;
    // Sized before the labels, which fit themselves into it.
    ui::setWindowLook(*this, 520, 180, ui::toColor(aclr[1]), 0);

    auto* img = new QLabel(this);
    img->setObjectName(QStringLiteral("img1"));
    img->setPixmap(QPixmap(QStringLiteral(":/LOGO"))
                       .scaled(87, 87, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    img->setGeometry(25, 30, 87, 87);
    img->setStyleSheet(QStringLiteral("background: transparent;"));

    const QString dark = QStringLiteral("rgb(32,32,32)");
    label(this, "LblVer", QStringLiteral("Версия ") + ui::qs(ctx.CVER),
          ui::lookFont(10, false, ui::Face::Times), 450, 10);
    label(this, "Tit1", QStringLiteral("Kestrova-VQ"), ui::lookFont(28, false, ui::Face::Times),
          140, 35, dark);
    label(this, "Lbl1", QStringLiteral("Учет компьютеров и программного обеспечения"),
          ui::lookFont(12), 140, 85, dark);

    const QColor frame = ui::toColor(aclr[2]);
    ui::LBLBOX(*this, QStringLiteral("lblB"), 0, 0, height() - 2, width() - 2, 2, {frame, frame});
    // A click anywhere closes the box, also on a label or the frame.
    for (auto* child : findChildren<QWidget*>()) {
        // This runs after the frame and every label exist; a child added after this loop would
        // catch clicks again.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // When there is no primary screen, the box keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(ui::centredPosition(screen->geometry(), size()));
    }
}

void WinAbout::mousePressEvent(QMouseEvent* event) {
    // Any mouse press accepts the dialog, which ends the exec in ABOUTPROG.
    event->accept();
    accept();
}

void ABOUTPROG(Context& ctx, const std::string& /*title*/) {
    WinAbout box(ctx, QApplication::activeWindow());
    box.exec();
}

}  // namespace kvq::shell
