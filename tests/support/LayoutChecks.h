#pragma once
// Checks that nothing a window shows is cut with the fonts of this desktop: every visible label's
// text fits its label, every tab's caption is shown whole, with no scroll arrows.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace kvq::test {

inline void expectNothingCut(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().trimmed().isEmpty() ||
            label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
            continue;
        }
        const QRect room = label->contentsRect();
        const QFontMetrics fm(label->font());
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height())
                << label->objectName().toStdString() << ": " << label->text().toStdString();
            continue;
        }
        const QRect need =
            fm.boundingRect(QRect(0, 0, 100000, 100000), label->alignment(), label->text());
        EXPECT_LE(need.width(), room.width() + 1)
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    for (QTabBar* bar : window.findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(&window)) {
            continue;
        }
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            EXPECT_TRUE(bar->rect().contains(tab))
                << "tab " << i << " outside its bar: " << bar->tabText(i).toStdString();
            EXPECT_GE(tab.width(), QFontMetrics(bar->font()).horizontalAdvance(bar->tabText(i)))
                << "tab elided: " << bar->tabText(i).toStdString();
        }
        for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
            EXPECT_FALSE(arrow->isVisible()) << "scroll arrows on the tabs";
        }
    }
}

}  // namespace kvq::test
