#pragma once
// The colour a tooltip is drawn in, as the user sees it: the tooltip of a control shown for real
// and its background read off its picture.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QToolTip>
#include <QWidget>

#include "support/GuiWait.h"

namespace kvq::test {

inline QWidget* shownToolTip() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// The background just inside the tooltip's frame; an invalid colour when no tooltip showed.
inline QColor toolTipBackground(QWidget& control) {
    QToolTip::showText(control.mapToGlobal(QPoint(4, 4)), QStringLiteral("подсказка"), &control);
    QColor colour;
    if (waitUntil([] { return shownToolTip() != nullptr; })) {
        QWidget* tip = shownToolTip();
        const QImage picture = tip->grab().toImage();
        colour = picture.pixelColor(2, picture.height() / 2);
    }
    QToolTip::hideText();
    return colour;
}

}  // namespace kvq::test
