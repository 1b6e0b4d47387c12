#pragma once
// Checks that nothing a window shows is cut with the fonts of this desktop: every visible label's
// text fits its label, every radio button's and check box's caption fits, every grid header's
// caption fits its column in the weight it is drawn in, and so does every shown entry of a list
// with columns (a file dialog's), every tab's caption is shown whole, with no scroll arrows. And
// no caption is made smaller than its neighbours to fit: the labels of one column of a form
// share one size.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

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
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty() ||
            (!qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button))) {
            continue;
        }
        EXPECT_LE(button->sizeHint().width(), button->width())
            << button->objectName().toStdString() << ": " << button->text().toStdString();
    }
    // Labels of one height in one column of one parent: the rows of a form.
    std::map<std::tuple<QWidget*, int, int>, std::set<qreal>> columns;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->text().trimmed().isEmpty()) {
            columns[{label->parentWidget(), label->x(), label->height()}].insert(
                label->font().pointSizeF());
        }
    }
    for (const auto& [place, sizes] : columns) {
        EXPECT_EQ(sizes.size(), 1u) << "captions of one column in " << sizes.size()
                                    << " font sizes, at x " << std::get<1>(place);
    }
    for (QTreeView* list : window.findChildren<QTreeView*>()) {
        const QHeaderView* header = list->header();
        if (!list->isVisibleTo(&window) || header->isHidden() || list->model() == nullptr) {
            continue;
        }
        const QFontMetrics fm(list->font());
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < std::min(list->model()->rowCount(root), 50); ++r) {
            for (int c = 0; c < header->count(); ++c) {
                const QModelIndex i = list->model()->index(r, c, root);
                const QString text = i.data().toString();
                if (header->isSectionHidden(c) || text.isEmpty()) {
                    continue;
                }
                // The text's margins as the views draw them, and the icon's room beside it.
                const int icon =
                    i.data(Qt::DecorationRole).isNull() ? 0 : list->iconSize().width() + 6;
                EXPECT_LE(fm.horizontalAdvance(text) + icon + 6, header->sectionSize(c))
                    << list->objectName().toStdString() << " column " << c << ": "
                    << text.toStdString();
            }
        }
    }
    std::vector<std::pair<QAbstractItemView*, const QHeaderView*>> grids;
    for (QTableView* grid : window.findChildren<QTableView*>()) {
        grids.emplace_back(grid, grid->horizontalHeader());
    }
    for (QTreeView* list : window.findChildren<QTreeView*>()) {
        grids.emplace_back(list, list->header());
    }
    for (const auto& [grid, header] : grids) {
        if (!grid->isVisibleTo(&window) || header->isHidden() || grid->model() == nullptr) {
            continue;
        }
        // A highlighted section is drawn in bold: measure in the weight the user may see.
        QFont font = header->font();
        font.setBold(font.bold() || header->highlightSections());
        const QFontMetrics fm(font);
        for (int c = 0; c < header->count(); ++c) {
            const QString caption =
                grid->model()->headerData(c, Qt::Horizontal).toString().trimmed();
            if (header->isSectionHidden(c) || caption.isEmpty()) {
                continue;
            }
            EXPECT_LE(fm.horizontalAdvance(caption) + 8, header->sectionSize(c))
                << grid->objectName().toStdString() << " column " << c << ": "
                << caption.toStdString();
        }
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
