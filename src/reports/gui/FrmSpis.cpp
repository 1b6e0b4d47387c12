/*
 * Builds the register dialog around a ColumnChoice made from the COMPSTRU table: two grids show
 * its available and output columns, and double clicks hand the current row to the choice. When the
 * choice reports a change, both grids are refilled from it. Create packs the output columns, the
 * grouping checkbox and the combo index into a RegisterLayout and writes the register through
 * EXPTO, and the dialog stays open. REPCOMPH runs the dialog modally and calls the refresh
 * callback once it closes.
 */
#include "reports/gui/FrmSpis.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "ui/gui/BusyCursor.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reports {

namespace {

// Shared by both grids and by the grouping checkbox and combo placed under them.
constexpr int kGridWidth = 225;
constexpr int kGridHeight = 370;

// Column 0 holds the flag and column 2 the field, both hidden, so only the caption shows; fillGrid
// writes them in this order, so the two must agree.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QString& caption,
                       const QString& tip) {
    auto* grid = new QTableWidget(parent);
    ui::plainHeaders(*grid);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QString(), caption, QString()});
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(2, true);
    grid->setColumnWidth(1, 170);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setToolTip(tip);
    return grid;
}

}  // namespace

FrmSpis::FrmSpis(Context& ctx, std::filesystem::path page, std::function<void()> refreshList,
                 QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      page_(std::move(page)),
      refreshList_(std::move(refreshList)),
      choice_(availableColumns(ctx.db.table("COMPSTRU"))) {
    setObjectName(QStringLiteral("FrmSpis"));
    setWindowTitle(QStringLiteral(" Формирование реестра"));
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    ui::setWindowLook(*this, 485, 510, ui::toColor(ctx.ACLR[1]), 9);
    ui::setToolTipColours(*this, ctx.ACLR);
    // The screen may be absent; the dialog is then not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(ui::centredPosition(screen->availableGeometry(), size()));
    }

    auto* lblH = new QLabel(QStringLiteral("Установка колонок"), this);
    lblH->setObjectName(QStringLiteral("lblH"));
    lblH->setAttribute(Qt::WA_TranslucentBackground);
    lblH->setGeometry(10, 8, 465, 20);

    grid1_ = makeGrid(this, "Grid1", QStringLiteral("Выбор колонок"),
                      QStringLiteral("Двойной клик - выбрать колонку"));
    grid1_->setGeometry(10, 32, kGridWidth, kGridHeight);
    grid2_ = makeGrid(this, "Grid2", QStringLiteral("Порядок вывода колонок"),
                      QStringLiteral("Двойной клик - убрать колонку"));
    grid2_->setGeometry(250, 32, kGridWidth, kGridHeight);
    // Only Grid1 is filled here; Grid2 gets rows the first time a double click changes the choice.
    fillGrid(*grid1_, choice_.available());
    if (grid1_->rowCount() > 0) {
        grid1_->selectRow(0);
    }
    connect(grid1_, &QTableWidget::cellDoubleClicked, this, [this] { GRID1CL(); });
    connect(grid2_, &QTableWidget::cellDoubleClicked, this, [this] { GRID2CL(); });

    chkGr_ = new QCheckBox(QStringLiteral("  Группировать по значению"), this);
    chkGr_->setObjectName(QStringLiteral("chkGr"));
    chkGr_->setGeometry(10, 414, kGridWidth, 24);
    cboGr_ = new QComboBox(this);
    cboGr_->setObjectName(QStringLiteral("cboGr"));
    cboGr_->setGeometry(250, 414, kGridWidth, 24);
    for (const std::string& caption : choice_.groupCaptions()) {
        cboGr_->addItem(ui::qs(caption));
    }
    // With no captions the index is -1, which create passes on as the group index.
    cboGr_->setCurrentIndex(cboGr_->count() > 0 ? 0 : -1);

    auto* ok = new QPushButton(QStringLiteral("Создать"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setGeometry(270, 464, 100, 30);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cmdCans"));
    cancel->setGeometry(375, 464, 100, 30);
    connect(ok, &QPushButton::clicked, this, &FrmSpis::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmSpis::fillGrid(QTableWidget& grid, const std::vector<AvailableColumn>& rows) {
    // Setting the row count first drops the items of rows that are gone; each setItem replaces the
    // cell's earlier item.
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const AvailableColumn& c = rows[static_cast<size_t>(i)];
        grid.setItem(i, 0, new QTableWidgetItem(ui::qs(c.flag)));
        grid.setItem(i, 1, new QTableWidgetItem(ui::qs(c.caption)));
        grid.setItem(i, 2, new QTableWidgetItem(ui::qs(c.field)));
    }
}

void FrmSpis::GRID1CL() {
    const int row = grid1_->currentRow();
    // currentRow is -1 when nothing is selected; the grids are refilled only when the choice
    // reports a change.
    if (choice_.GRID1CL(row)) {
        fillGrid(*grid1_, choice_.available());
        fillGrid(*grid2_, choice_.output());
        // Selects the same position again after the refill, so repeated double clicks stay at one
        // place in the list.
        grid1_->selectRow(row);
    }
}

void FrmSpis::GRID2CL() {
    const int row = grid2_->currentRow();
    if (choice_.GRID2CL(row)) {
        fillGrid(*grid1_, choice_.available());
        fillGrid(*grid2_, choice_.output());
        if (grid2_->rowCount() > 0) {
            // Clamped to the new last row: removing row 2 of 3 leaves 2 rows, so row 1 is
            // selected.
            grid2_->selectRow(std::min(row, grid2_->rowCount() - 1));
        }
    }
}

void FrmSpis::create() {
    // Read afresh on every click, so changes made between two registers apply to the next one.
    RegisterLayout layout{choice_.output(), chkGr_->isChecked(), cboGr_->currentIndex()};
    // The busy cursor shows until EXPTO returns and this scope ends.
    ui::BusyCursor busy;
    EXPTO(ctx_, page_, choice_.available(), layout, refreshList_);
}

void REPCOMPH(Context& ctx, const std::string& reportName,
              const std::function<void()>& refreshList) {
    FrmSpis dialog(ctx, ctx.PATHRPT / (reportName + ".html"), refreshList,
                   QApplication::activeWindow());
    // exec blocks until the dialog closes; the list is refreshed after that, whether or not a
    // register was written, and only when a callback was given.
    dialog.exec();
    if (refreshList) {
        refreshList();
    }
}

}  // namespace kvq::reports
