/*
 * Shows the modal backup window: a read-only folder field with a button to choose another folder,
 * a grid of that folder's backups, and buttons to delete, restore and create backups. rows_ holds
 * the listed rows in grid order, so a selected grid row maps to its BackupRow by index, and every
 * change to the grid changes rows_ alike. Restore and create run with the other top-level windows
 * frozen and a busy cursor. Lost tables reject the window; a successful restore accepts it and
 * sets the flag that BROWSEARHIV returns.
 */
#include "backup/gui/FrmBK.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "backup/BackupOps.h"
#include "ui/gui/BusyCursor.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::backup {

namespace {

// The hidden column keeps each archive's path beside the visible name, date and time.
constexpr int kPathColumn = 3;

// While the tables are closed no other window may paint from them, not even
// behind a box that the opening of the tables shows when it fails.
class NoRepaintElsewhere {
  public:
    // Only windows that are visible and updating are frozen and remembered, so the destructor
    // re-enables just those and leaves the rest as they were.
    explicit NoRepaintElsewhere(QWidget* except) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != except && w->isVisible() && w->updatesEnabled()) {
                w->setUpdatesEnabled(false);
                frozen_.push_back(w);
            }
        }
    }
    ~NoRepaintElsewhere() {
        for (QWidget* w : frozen_) {
            w->setUpdatesEnabled(true);
        }
    }
    // Copying is barred so each frozen window is re-enabled once only.
    NoRepaintElsewhere(const NoRepaintElsewhere&) = delete;
    NoRepaintElsewhere& operator=(const NoRepaintElsewhere&) = delete;

  private:
    std::vector<QWidget*> frozen_;
};

QTableWidgetItem* cell(const std::string& text, bool centred) {
    // setItem hands the new item over to the grid, which owns it from then on.
    auto* item = new QTableWidgetItem(ui::qs(text));
    if (centred) {
        item->setTextAlignment(Qt::AlignCenter);
    }
    return item;
}

}  // namespace

FrmBK::FrmBK(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), folder_(ctx.PATHBACK) {
    setObjectName(QStringLiteral("frmBK"));
    setWindowTitle(QStringLiteral(" Операции с резервными копиями"));
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    ui::setWindowLook(*this, 457, 480, ui::toColor(ctx.ACLR[1]));
    setModal(true);
    ui::setToolTipColours(*this, ctx.ACLR);
    ui::centreOnScreen(*this);
    const QString btnStyle = ui::buttonStyle(ctx.ACLR);

    auto* lblPath = new QLabel(QStringLiteral("Расположение резервных копий"), this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setGeometry(13, 8, 430, 20);

    txtPath_ = new QLineEdit(this);
    txtPath_->setObjectName(QStringLiteral("txtPath"));
    txtPath_->setGeometry(13, 30, 430, 25);
    txtPath_->setReadOnly(true);  // only the button changes the folder
    // The right margin of 26 keeps the text clear of the tool button placed inside the field at x
    // 430-26.
    txtPath_->setTextMargins(0, 0, 26, 0);
    pathButton_ = new QToolButton(txtPath_);
    pathButton_->setObjectName(QStringLiteral("txtPathButton"));
    pathButton_->setText(QStringLiteral("..."));
    pathButton_->setCursor(Qt::ArrowCursor);
    pathButton_->setGeometry(430 - 26, 1, 25, 23);
    // Mode 1 asks for a folder first; folder_ is passed by reference, so the choice is also used
    // by later creates.
    connect(pathButton_, &QToolButton::clicked, this, [this] { READSPISARHIV(folder_, 1); });

    grid_ = new QTableWidget(0, 4, this);
    ui::plainHeaders(*grid_);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setGeometry(13, 65, 430, 260);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование"), QStringLiteral("Дата "), QStringLiteral("Время "), {}});
    grid_->setColumnWidth(0, 250);
    grid_->setColumnWidth(1, 80);
    grid_->setColumnWidth(2, 75);
    grid_->setColumnHidden(kPathColumn, true);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection of whole rows lets selected() rely on at most one range.
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* cmdDel = new QPushButton(QStringLiteral("Удалить копию"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setGeometry(13, 335, 150, 30);
    cmdDel->setStyleSheet(btnStyle);
    connect(cmdDel, &QPushButton::clicked, this, &FrmBK::DELARHIV);

    auto* cmdOk = new QPushButton(QStringLiteral("Восстановить данные"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(293, 335, 150, 30);
    cmdOk->setStyleSheet(btnStyle);
    connect(cmdOk, &QPushButton::clicked, this, [this] { UNBACKIT(); });

    auto* line3 = new QLabel(this);
    line3->setObjectName(QStringLiteral("Line3"));
    line3->setGeometry(13, 380, 430, 1);
    line3->setAutoFillBackground(true);
    QPalette grey = line3->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    line3->setPalette(grey);

    auto* lbl1 = new QLabel(QStringLiteral("Новая резервная копия"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(13, 392, 300, 20);

    txtNameArh_ = new QLineEdit(this);
    txtNameArh_->setObjectName(QStringLiteral("txtNameArh"));
    txtNameArh_->setGeometry(13, 416, 300, 25);

    auto* cmdCreate = new QPushButton(QStringLiteral("Создать"), this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdCreate->setGeometry(323, 413, 120, 30);
    cmdCreate->setStyleSheet(btnStyle);
    cmdCreate->setToolTip(QStringLiteral("Создать новую резервную копию"));
    connect(cmdCreate, &QPushButton::clicked, this, &FrmBK::CREATEARHIVNEW);

    // With auto-default off, focusing a button does not make it the dialog's default, so Enter in
    // the name field presses none of them.
    for (QPushButton* b : {cmdDel, cmdOk, cmdCreate}) {
        b->setAutoDefault(false);
    }
    // Mode 0 lists the starting folder without asking.
    READSPISARHIV(folder_, 0);
}

void FrmBK::READSPISARHIV(std::filesystem::path& folder, int mode) {
    if (mode == 1) {
        FileRequest request;
        request.title = "Выбор папки c резервными копиями";
        request.startFolder = folder;
        const auto chosen = ctx_.dialogs->chooseFolder(request);
        // Cancelling the folder choice leaves both the folder and the list untouched.
        if (!chosen) {
            return;
        }
        folder = *chosen;
    }
    const std::vector<BackupRow> rows = listBackups(folder, ctx_.CNAMEAPP);
    // rows_ is cleared together with the grid, so the indices of both start again from 0.
    grid_->setUpdatesEnabled(false);
    grid_->setRowCount(0);
    rows_.clear();
    for (const BackupRow& r : rows) {
        addRow(r);
    }
    grid_->setUpdatesEnabled(true);
    // The first row is selected when any exists, so restore has a row to act on.
    if (grid_->rowCount() > 0) {
        grid_->selectRow(0);
    }
    grid_->setFocus();
    // The folder as the user knows it: with its separator at the end.
    std::string shown = folder.string();
    // A folder /b/q is shown as /b/q/; an empty path stays empty.
    if (!shown.empty() && shown.back() != '/') {
        shown += '/';
    }
    txtPath_->setText(ui::qs(shown));
}

void FrmBK::addRow(const BackupRow& row) {
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    grid_->setItem(r, 0, cell(row.name, false));
    grid_->setItem(r, 1, cell(row.date, true));
    grid_->setItem(r, 2, cell(row.time, true));
    grid_->setItem(r, kPathColumn, cell(row.path.string(), false));
    // rows_ grows with the grid, keeping index r in step in both.
    rows_.push_back(row);
}

const BackupRow* FrmBK::selected() const {
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    if (ranges.isEmpty()) {
        return nullptr;
    }
    const int r = ranges.front().topRow();
    // An index outside rows_ gives null, which the restore treats as no selection.
    return r >= 0 && r < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(r)] : nullptr;
}

void FrmBK::DELARHIV() {
    const BackupRow* row = selected();
    if (row == nullptr) {
        return;
    }
    // The index is taken before deleting, because row points into rows_ and erase invalidates it.
    const auto index = static_cast<int>(row - rows_.data());
    // The row leaves the grid and rows_ only when the archive is really gone.
    if (deleteBackup(ctx_, *row) == Outcome::Done) {
        grid_->removeRow(index);
        rows_.erase(rows_.begin() + index);
    }
    grid_->setFocus();
}

bool FrmBK::UNBACKIT() {
    Outcome outcome;
    {
        NoRepaintElsewhere freeze(this);
        ui::BusyCursor busy;
        // processEvents lets the screen repaint after the question box while the other windows
        // stay frozen. The freeze and the busy cursor end at the closing brace, before tablesLost
        // or accept runs.
        outcome = restoreBackup(ctx_, selected(), [] { QCoreApplication::processEvents(); });
    }
    if (outcome == Outcome::TablesLost) {
        tablesLost();
        return false;
    }
    if (outcome != Outcome::Done) {
        return false;
    }
    // restored_ tells BROWSEARHIV's caller that the data was replaced.
    restored_ = true;
    accept();
    return true;
}

void FrmBK::CREATEARHIVNEW() {
    CreateResult result;
    {
        NoRepaintElsewhere freeze(this);
        ui::BusyCursor busy;
        // The typed name goes through untrimmed; createBackup trims and checks it.
        result = createBackup(ctx_, folder_, txtNameArh_->text().toStdString());
    }
    if (result.outcome == Outcome::TablesLost) {
        tablesLost();
        return;
    }
    if (result.outcome == Outcome::Done) {
        // The new backup is appended and selected without the folder being read again.
        addRow(result.row);
        grid_->setFocus();
        grid_->selectRow(grid_->rowCount() - 1);
    }
}

void FrmBK::tablesLost() {
    restored_ = false;
    reject();
}

bool BROWSEARHIV(Context& ctx) {
    // Opened from a start that shows the busy cursor.
    ui::NormalCursorWhileAsking normalCursor;
    // The active window, if any, becomes the parent; exec blocks until the dialog closes.
    FrmBK window(ctx, QApplication::activeWindow());
    window.exec();
    return window.restored();
}

}  // namespace kvq::backup
