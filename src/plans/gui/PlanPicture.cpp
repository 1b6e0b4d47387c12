/*
 * A picture label for one plan entry that turns mouse input into callbacks. A left press calls
 * onLeftClick, and each picture-menu item reports its full object name, prefix plus identifier,
 * through onItem. Presses and moves are accepted here, so they do not pass on to the parent plan
 * window.
 */
#include "plans/gui/PlanPicture.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace kvq::plans {

PlanPicture::PlanPicture(const QString& id, QWidget* parent)
    : QLabel(parent), menu_(new QMenu(this)) {
    setObjectName(id);
    setCursor(Qt::PointingHandCursor);
    setScaledContents(false);
    // With tracking on, moves without a pressed button reach mouseMoveEvent too, where they are
    // accepted before the plan's move mode can see them.
    setMouseTracking(true);
    menu_->setObjectName(QStringLiteral("PictMenu_") + id);
    // The name is captured by value, because each call builds a fresh local string. The receiver
    // strips the three-character prefix to find the entry.
    auto add = [&](const char* prefix, const QString& text) {
        QAction* a = menu_->addAction(text);
        const QString name = QString::fromLatin1(prefix) + id;
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, name] {
            if (onItem) {
                onItem(name);
            }
        });
    };
    add("M1_", QStringLiteral("Переместить"));
    menu_->addSeparator();
    add("M2_", QStringLiteral("Повернуть на 90°"));
    add("M3_", QStringLiteral("Повернуть горизонтально"));
    add("M4_", QStringLiteral("Повернуть вертикально"));
    menu_->addSeparator();
    add("M5_", QStringLiteral("Увеличить"));
    add("M6_", QStringLiteral("Уменьшить"));
    menu_->addSeparator();
    add("M7_", QStringLiteral("Убрать"));
}

void PlanPicture::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onLeftClick) {
        onLeftClick();
    }
    e->accept();  // never a press on the plan's background
}

void PlanPicture::mouseMoveEvent(QMouseEvent* e) {
    // Accepting keeps the parent's mouseMoveEvent, and so its move mode, from running while the
    // pointer is over this picture.
    e->accept();  // movement over a picture moves nothing
}

void PlanPicture::contextMenuEvent(QContextMenuEvent* e) {
    // popup does not block; the chosen item's triggered signal reaches onItem later.
    menu_->popup(e->globalPos());
    e->accept();
}

}  // namespace kvq::plans
