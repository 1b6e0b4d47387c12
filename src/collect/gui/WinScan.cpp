/*
 * Shows the programs a scan of one chosen drive finds, and lets the user mark rows and append them
 * to a program list. readExe passes the combo box text, the shared ScanState and a WindowProgress
 * bound to lbl1_ to READEXE, then loads the returned ScanRow list into the seven-column grid.
 * exeToKart reads the grid back through rows() and passes it to EXETOKART. A row's mark is a
 * number in the UserRole data of its column 0 item, and its icon is redrawn from that number.
 * While state_.scanning is set, a second scan, closing and reject do nothing, and Esc only calls
 * state_.escape().
 */
#include "collect/gui/WinScan.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/gui/GridHelpers.h"
#include "ui/gui/MarkImage.h"
#include "ui/gui/QtText.h"
#include "ui/gui/ResourceImage.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::collect {

namespace {

using ui::qs;

// Builds the icon from the marked or unmarked image; it is used when rows are loaded and after
// each double-click.
QIcon markIcon(bool marked) {
    return QIcon(ui::markImage(marked));
}

// The window's side of a search: the label and the pending messages.
class WindowProgress : public ScanProgress {
  public:
    // Keeps the label without owning it: the dialog owns the label, and this object lives only for
    // one readExe call.
    explicit WindowProgress(QLabel* label) : label_(label) {}
    void label(const std::string& text) override { label_->setText(qs(text)); }
    // Pumping events here is what lets the Esc shortcut and the window react while READEXE is
    // still running.
    void processEvents() override { QCoreApplication::processEvents(); }

  private:
    QLabel* label_;
};

}  // namespace

// `programs` is held by reference, so the list must outlive the dialog; each save appends to it.
WinScan::WinScan(Context& ctx, std::vector<SoftRow>& programs, ScanSetup setup,
                 const std::vector<std::string>& driveItems, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      programs_(programs),
      setup_(std::move(setup)) {
    setObjectName("WinScan");
    setWindowTitle(qs(ctx.CNAMEAPP));
    setWindowIcon(ui::resourceIcon("MAIN"));
    ui::setWindowLook(*this, 1200, 630, ui::toColor(ctx.ACLR[1]));

    auto* lblTit = new QLabel("Список программ обнаруженых при сканировании", this);
    lblTit->setObjectName("lblTit");
    lblTit->setFont(ui::lookFont(11));
    auto* lblSel = new QLabel("Выбор диска для сканирования", this);
    lblSel->setObjectName("lblSel");
    cboDrive_ = new QComboBox(this);
    cboDrive_->setObjectName("cboDrive");
    for (const std::string& item : driveItems) {
        cboDrive_->addItem(qs(item));
    }
    // With no drive items the combo box has no current item, and readExe then passes an empty text
    // to READEXE.
    cboDrive_->setCurrentIndex(driveItems.empty() ? -1 : 0);
    cboDrive_->setMinimumWidth(250);
    butScan_ = new QPushButton(ui::imageIcon(ui::Image::APP_S), "Сканировать", this);
    butScan_->setObjectName("ButScan");
    butScan_->setAutoDefault(false);

    // Column 0 holds the mark; columns 1 to 6 hold the six text fields, in the same order reload
    // and rows() use.
    grid_ = new QTableWidget(0, 7, this);
    ui::plainHeaders(*grid_);
    grid_->setObjectName("grid1");
    grid_->setFont(ui::lookFont(9));
    grid_->setFixedHeight(480);
    grid_->setHorizontalHeaderLabels({"M", "Наименование", "Производитель",
                                      "Расположение программы", "Исполн.файл", "Размер (kb)",
                                      "Дата"});
    grid_->horizontalHeader()->setFont(ui::lookFont(10));  // fHdr10
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off; a header click sorts through GRIDSORT instead.
    grid_->setSortingEnabled(false);
    const int widths[7] = {25, 250, 200, 300, 150, 90, 80};
    for (int c = 0; c < 7; ++c) {
        grid_->setColumnWidth(c, widths[c]);
    }

    lbl1_ = new QLabel(this);
    lbl1_->setObjectName("lbl1");
    lbl1_->setTextFormat(Qt::PlainText);  // the folders walked, as they are named
    lbl1_->setFixedSize(800, 35);
    QFont bold = ui::lookFont(10);
    bold.setBold(true);
    lbl1_->setFont(bold);
    butSave_ = new QPushButton(ui::imageIcon(ui::Image::APP_D), "Занести", this);
    butSave_->setObjectName("ButSave");
    butSave_->setAutoDefault(false);
    // Saving stays off until a scan has finished and filled the grid.
    butSave_->setEnabled(false);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto* hint1 = new QLabel("  Двойнной клик на строке - установить/снять метку", status);
    hint1->setFixedWidth(400);
    hint1->setStyleSheet("color: rgb(64,64,64);");
    auto* hint2 = new QLabel("  Клавиша Esc - Прервать операцию", status);
    hint2->setFixedWidth(250);
    hint2->setStyleSheet("color: rgb(128,0,0);");
    status->addWidget(hint1);
    status->addWidget(hint2);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSel);
    top->addWidget(cboDrive_);
    top->addWidget(butScan_);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbl1_);
    bottom->addStretch();
    bottom->addWidget(butSave_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTit);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(bottom);
    layout->addStretch();
    layout->addWidget(status);
    layout->setContentsMargins(0, 6, 0, 0);

    // Esc only asks a running search to stop; it never closes the window.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] { state_.escape(); });

    connect(butScan_, &QPushButton::clicked, this, &WinScan::readExe);
    connect(butSave_, &QPushButton::clicked, this, &WinScan::exeToKart);
    // The row is taken from the current row rather than from the clicked cell; after METGRIDALL
    // the icon is redrawn from whatever mark number that row's column 0 item now holds.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        const int row = grid_->currentRow();
        ui::METGRIDALL(*grid_, 1);
        if (QTableWidgetItem* mark = grid_->item(row, 0)) {
            mark->setIcon(markIcon(mark->data(Qt::UserRole).toInt() != 0));
        }
    });
    // GRIDSORT gets a one-based column: a click on the name header, section 1, passes 2.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { ui::GRIDSORT(*grid_, section + 1, true); });
}

// The scanning check stops a second search from starting when events pumped by the running one
// deliver another click; both buttons stay disabled until READEXE returns.
void WinScan::readExe() {
    if (state_.scanning) {
        return;
    }
    butSave_->setEnabled(false);
    butScan_->setEnabled(false);
    WindowProgress progress(lbl1_);
    const std::vector<ScanRow> rows =
        READEXE(ctx_, state_, progress, setup_, cboDrive_->currentText().toStdString());
    const QString total = lbl1_->text();
    reload(rows);
    lbl1_->setText(total);
    butScan_->setEnabled(true);
    // Saving is enabled after every finished scan, including one that found nothing.
    butSave_->setEnabled(true);
}

// EXETOKART receives the grid's current order and marks; the signal fires only when rows were
// added, so its count is never zero.
void WinScan::exeToKart() {
    const auto added = EXETOKART(ctx_, programs_, rows());
    if (!added.empty()) {
        emit softRowsAdded(static_cast<int>(added.size()));
    }
}

// A missing item reads as an empty text or as mark 0, so each grid row gives exactly one ScanRow.
std::vector<ScanRow> WinScan::rows() const {
    std::vector<ScanRow> out;
    auto text = [this](int r, int c) {
        const QTableWidgetItem* item = grid_->item(r, c);
        return item ? item->text().toStdString() : std::string();
    };
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* mark = grid_->item(r, 0);
        out.push_back({mark ? mark->data(Qt::UserRole).toInt() : 0, text(r, 1), text(r, 2),
                       text(r, 3), text(r, 4), text(r, 5), text(r, 6)});
    }
    return out;
}

void WinScan::reload(const std::vector<ScanRow>& rows) {
    // Updates are off while the grid is refilled, so it repaints once at the end; clearContents
    // drops the old items and keeps the headers.
    grid_->setUpdatesEnabled(false);
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const ScanRow& r = rows[static_cast<std::size_t>(i)];
        // The mark column holds the number and shows NU16 or ST16.
        auto* mark = new QTableWidgetItem(markIcon(r.mark != 0), QString());
        mark->setData(Qt::UserRole, r.mark);
        grid_->setItem(i, 0, mark);
        const std::string* texts[6] = {&r.description, &r.company,  &r.folder,
                                       &r.fileName,    &r.sizeText, &r.dateText};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(qs(*texts[c]));
            // Text index 4 is the size, shown right-aligned in grid column 5; index 5 is the date,
            // centred in column 6.
            if (c == 4) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else if (c == 5) {
                item->setTextAlignment(Qt::AlignCenter);
            }
            grid_->setItem(i, c + 1, item);
        }
    }
    grid_->setUpdatesEnabled(true);
}

// While a search runs, its events are being pumped from inside readExe, so the close is refused
// until READEXE returns.
void WinScan::closeEvent(QCloseEvent* event) {
    if (state_.scanning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void WinScan::keyPressEvent(QKeyEvent* event) {
    // Esc reaching the window itself (no shortcut took it) must not close it either.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        state_.escape();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and other reject paths end the dialog only when no search runs.
void WinScan::reject() {
    if (state_.scanning) {
        return;
    }
    QDialog::reject();
}

// The dialog lives on this stack and edits card.ASOFT directly. onAdded is connected with the
// dialog as its context, so it is called only while the dialog exists. The window is centred on
// the parent's screen, or on the primary screen when there is no parent, and exec blocks until it
// closes.
void READPORTABLE(Context& ctx, CardState& card, const DriveList& drives, QWidget* parent,
                  std::function<void(int)> onAdded) {
    const std::vector<std::string> items = driveItems(card, drives);
    WinScan w(ctx, card.ASOFT, ScanSetup{&drives}, items, parent);
    if (onAdded) {
        QObject::connect(&w, &WinScan::softRowsAdded, &w, onAdded);
    }
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        w.move(ui::centredPosition(screen->availableGeometry(), w.size()));
    }
    w.exec();
}

}  // namespace kvq::collect
