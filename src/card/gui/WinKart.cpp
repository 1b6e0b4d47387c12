/*
 * Shows and edits one computer's card in a modal window. KARTC prepares the card, reads this
 * machine unless the card is a stored one, fills the card's grid data and runs WinKart, which
 * keeps references to the Context and the Card for its whole life. WinKart builds five tab pages:
 * three caption/value section grids, the program grid with its double-click menu, and a read-only
 * grid of extra equipment. Edits go through EDITDATA, SOFTEDIT and DELSOFT, which change the card;
 * the window then redraws only the affected rows from card_. The window closes only through Close
 * or a save that stored or exported, never through Escape.
 */
#include "card/gui/WinKart.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <functional>

#include "card/CardDocument.h"
#include "collect/ScanDrives.h"
#include "collect/ThisMachine.h"
#include "collect/gui/WinScan.h"
#include "collect/gui/WinWMI.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/QtText.h"
#include "ui/gui/ResourceImage.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::card {

namespace {

// The window's fixed size, from which the other geometry is computed. For example, the tab takes
// kHeight - 200 = 470 pixels from y 36, and the comment and buttons sit in the bottom 200.
constexpr int kWidth = 900;
constexpr int kHeight = 670;
// Width shared by the page titles and the grids; the section grids split it between caption and
// value.
constexpr int kGridWidth = 820;

using ui::qs;

// An empty date shows as an empty cell rather than as its text form.
QString dateCell(const dbf::Date& d) {
    return d.empty() ? QString() : qs(d.toText());
}

// Selectable and enabled but without Qt::ItemIsEditable, so no cell can be typed into. Centring is
// used for the date columns.
QTableWidgetItem* cell(const QString& text, bool centred = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (centred) {
        item->setTextAlignment(Qt::AlignCenter);
    }
    return item;
}

// A list-view grid: whole rows selected, one at a time, no cell edited in place.
QTableWidget* listGrid(QWidget* parent, const char* name, const std::vector<int>& widths) {
    // The number of widths sets the column count. A width of 0 hides its column, so the row's
    // field name and codes travel beside the visible text.
    auto* grid = new QTableWidget(0, static_cast<int>(widths.size()), parent);
    ui::plainHeaders(*grid);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    for (size_t i = 0; i < widths.size(); ++i) {
        grid->setColumnWidth(static_cast<int>(i), widths[i]);
        if (widths[i] == 0) {
            grid->setColumnHidden(static_cast<int>(i), true);
        }
    }
    return grid;
}

// The look font at the given point size, made bold; every page title and the window title use it.
QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, int size,
                  const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f = ui::lookFont(size);
    f.setBold(true);
    label->setFont(f);
    label->setGeometry(geometry);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, ui::Image image,
                    const QRect& geometry) {
    auto* b = new QPushButton(ui::imageIcon(image), text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

// The portable mode's main window: releasing it ends the program.
void releasePortableWindow() {
    // Matched by object name among the top-level widgets; when no window of that name is open,
    // nothing is closed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("WinSpl")) {
            w->close();
        }
    }
}

}  // namespace

// Frameless, so the border is drawn by LBLBOX at the end of the constructor. The card is held by
// reference and must outlive the window; KARTC keeps it on its stack until exec returns.
WinKart::WinKart(Context& ctx, Card& card, ListUpdates list, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ctx_(ctx),
      card_(card),
      list_(std::move(list)) {
    setObjectName(QStringLiteral("WinKart"));
    setModal(true);
    setWindowTitle(qs(ctx_.CNAMEAPP));
    ui::setWindowLook(*this, kWidth, kHeight, ui::toColor(ctx_.ACLR[1]));

    boldLabel(this, "lblTit", QStringLiteral("Карточка компьютера"), 11, QRect(12, 8, 300, 24));
    // Plain text, so the identifier is never read as rich text. The box is right-aligned and ends
    // 12 pixels from the right edge (688 + 200 = 888 of 900).
    auto* lblId = new QLabel(qs(card_.IDCOMP), this);
    lblId->setObjectName(QStringLiteral("lblId"));
    lblId->setTextFormat(Qt::PlainText);
    lblId->setGeometry(kWidth - 212, 8, 200, 24);
    lblId->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* tab = new QTabWidget(this);
    tab->setObjectName(QStringLiteral("Tab_1"));
    tab->tabBar()->setFont(ui::lookFont(11));
    // Five captions whole across the window: no eliding, no scroll arrows; the font steps down
    // when the desktop's font is wider than the one the window was drawn for.
    tab->tabBar()->setElideMode(Qt::ElideNone);
    tab->tabBar()->setUsesScrollButtons(false);
    tab->setGeometry(10, 36, kWidth - 20, kHeight - 200);
    const struct {
        const char* caption;
        const char* title;
    } pages[] = {
        {"  Аппаратные данные ", "Аппаратные данные компьютера"},
        {"  Операционная система", "Данные операционной системы"},
        {"  Учетные данные ", "Учетные данные компьютера"},
        {"  Установленное ПО", "Установленное программное обеспечение"},
        {"  Дополнительное оборудование ",
         "Установленное дополнительное оборудование к компьютеру"},
    };
    // The page index decides the grid: pages 0 to 2 are section grids, 3 is the program grid and 4
    // is the equipment grid.
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(tab);
        page->setObjectName(QStringLiteral("Page%1").arg(i + 1));
        const std::string labelName = "lblPage" + std::to_string(i + 1);
        boldLabel(page, labelName.c_str(), QString::fromUtf8(pages[i].title), 10,
                  QRect(10, 8, kGridWidth, 22));
        tab->addTab(page, QString::fromUtf8(pages[i].caption));
        switch (i) {
            case 0:
                gridData_ = sectionGrid(page, "GridData", Section::Data);
                break;
            case 1:
                gridOS_ = sectionGrid(page, "GridOS", Section::OS);
                break;
            case 2:
                gridUch_ = sectionGrid(page, "GridUch", Section::Uch);
                break;
            case 3:
                gridSoft_ = softGrid(page);
                break;
            default:
                gridDop_ = dopGrid(page);
                break;
        }
    }
    // The font loop below can only measure the tab bar once all five captions are in it.
    tab->setCurrentIndex(0);
    QTabBar* tabs = tab->tabBar();
    const auto tabsWidth = [tabs] { return tabs->sizeHint().width(); };
    // The loop lowers the point size one step at a time while the bar's hinted width exceeds the
    // tab's 880 - 4 = 876 pixels. It stops at 8 points, so the look font of 11 shrinks by at most
    // three steps.
    for (QFont f = tabs->font(); tabsWidth() > tab->width() - 4 && f.pointSize() > 8;) {
        f.setPointSize(f.pointSize() - 1);
        tabs->setFont(f);
    }

    auto* lblComent = new QLabel(QStringLiteral("Общее примечание"), this);
    lblComent->setObjectName(QStringLiteral("lblComent"));
    lblComent->setGeometry(12, kHeight - 156, 300, 20);
    txtComent_ = new QLineEdit(qs(card_.comment), this);
    txtComent_->setObjectName(QStringLiteral("txtComent"));
    txtComent_->setMaxLength(32767);
    txtComent_->setGeometry(12, kHeight - 132, 800, 24);

    // The buttons are 30 pixels high with 16 below them: 670 - 46 = 624.
    const int top = kHeight - 30 - 16;
    // Only a card read from this machine (Portable or NewComputer) offers the search for further
    // programs.
    if (card_.mode != CardMode::Stored) {
        auto* butScan =
            button(this, "ButScan", QStringLiteral("Поиск дополнительно установленных программ"),
                   ui::Image::APP_S, QRect(12, top, 330, 30));
        connect(butScan, &QPushButton::clicked, this, &WinKart::scan);
    }
    auto* butDok = button(this, "ButDok", QStringLiteral("Документ"), ui::Image::DOC16,
                          QRect(kWidth - 400, top, 125, 30));
    connect(butDok, &QPushButton::clicked, this, &WinKart::document);
    auto* butSave = button(this, "ButSave", QStringLiteral("Сохранить"), ui::Image::SAVE16,
                           QRect(kWidth - 270, top, 125, 30));
    connect(butSave, &QPushButton::clicked, this, &WinKart::save);
    auto* butClose = button(this, "ButClose", QStringLiteral("Закрыть"), ui::Image::EXIT16,
                            QRect(kWidth - 140, top, 125, 30));
    // Close calls done() directly, because reject() is overridden to do nothing.
    connect(butClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    // Built once. Each action works on the row selected in gridSoft_ when it fires.
    softMenu_ = new QMenu(this);
    softMenu_->setObjectName(QStringLiteral("mnuSoft"));
    const struct {
        const char* name;
        const char* text;
        std::function<void()> run;
    } items[] = {
        {"mnuSoftAdd", "Добавить новое ПО", [this] { softEdit(false); }},
        {"mnuSoftEdit", "Редактировать данные ПО", [this] { softEdit(true); }},
        {"mnuSoftDel", "Удалить ПО из базы", [this] { delSoft(); }},
    };
    for (const auto& item : items) {
        QAction* a = softMenu_->addAction(QString::fromUtf8(item.text));
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, item.run);
    }

    // Drawn after setWindowLook sized the window, so the frame follows the final width and height.
    const ui::FramePair frame{ui::toColor(ctx_.ACLR[2]), ui::toColor(ctx_.ACLR[2])};
    ui::LBLBOX(*this, QStringLiteral("lblB"), 0, 0, height() - 2, width() - 2, 2, frame);
}

QTableWidget* WinKart::sectionGrid(QWidget* page, const char* name, Section section) {
    // Caption and value columns, plus hidden field and code columns. Widths are set again below
    // once the captions are known.
    auto* grid = listGrid(page, name, {200, kGridWidth - 200, 0, 0});
    grid->horizontalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setGeometry(10, 36, kGridWidth + 20, kHeight - 200 - 90);
    showSection(grid, section);
    // The captions whole in the desktop's font; the values take what is left.
    int captions = 200;
    const QFontMetrics fm(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Every row has an item in column 0, because showSection set all four cells of each row.
        captions = std::max(captions, fm.horizontalAdvance(grid->item(r, 0)->text()) + 16);
    }
    captions = std::min(captions, kGridWidth / 2);
    grid->setColumnWidth(0, captions);
    grid->setColumnWidth(1, kGridWidth - captions);
    // A row is selected from the start so that editData has a row to pass on.
    if (grid->rowCount() > 0) {
        grid->selectRow(0);
    }
    // The grid is found again by its object name, so a double-click anywhere on a row edits the
    // selected row of this section.
    connect(grid, &QTableWidget::cellDoubleClicked, this,
            [this, grid](int, int) { editData(grid->objectName()); });
    return grid;
}

QTableWidget* WinKart::softGrid(QWidget* page) {
    auto* grid = listGrid(page, "GridSoft", {220, 150, 120, 90, 210, 0});
    grid->setHorizontalHeaderLabels({QStringLiteral(" Наименование "), QStringLiteral(" Издатель"),
                                     QStringLiteral(" Лицензия"), QStringLiteral("Дата"),
                                     QStringLiteral("  Папка установки"), QString()});
    grid->setGeometry(10, 36, kGridWidth + 20, kHeight - 200 - 90);
    // Set here as well as by the caller's assignment, because showSoft works on the member.
    gridSoft_ = grid;
    showSoft(0);
    // The menu opens where the pointer was when the selection last changed.
    connect(grid, &QTableWidget::itemSelectionChanged, this, [this] { menuAt_ = QCursor::pos(); });
    // Also below the last row, so that the first program can be added to an empty grid.
    grid->viewport()->installEventFilter(this);
    return grid;
}

// Display only: no selection, no focus and no grid lines, with background colour ACLR[0]. The rows
// are copied once from card_.dop and never redrawn; the hidden columns 5 and 6 hold the type and
// model codes.
QTableWidget* WinKart::dopGrid(QWidget* page) {
    auto* grid = listGrid(page, "GridDop", {150, 200, 120, 100, 220, 0, 0});
    grid->setHorizontalHeaderLabels({QStringLiteral("Тип оборудования"),
                                     QStringLiteral(" Наименование (модель)"),
                                     QStringLiteral("Дата устан."), QStringLiteral("Инвент. №"),
                                     QStringLiteral("Примечание"), QString(), QString()});
    grid->setGeometry(10, 36, kGridWidth + 20, kHeight - 200 - 90);
    grid->setShowGrid(false);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Base, ui::toColor(ctx_.ACLR[0]));
    grid->setPalette(pal);
    grid->setRowCount(static_cast<int>(card_.dop.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const DopGridRow& d = card_.dop[static_cast<size_t>(r)];
        grid->setItem(r, 0, cell(qs(d.typeName)));
        grid->setItem(r, 1, cell(qs(d.modelName)));
        grid->setItem(r, 2, cell(dateCell(d.date), true));
        grid->setItem(r, 3, cell(qs(d.inv)));
        grid->setItem(r, 4, cell(qs(d.comment)));
        grid->setItem(r, 5, cell(qs(d.typeCode)));
        grid->setItem(r, 6, cell(qs(d.modelCode)));
    }
    return grid;
}

// Column 1 shows shownValue for the section rather than the raw row; setItem replaces any item
// already in a cell.
void WinKart::showSection(QTableWidget* grid, Section section) {
    const std::vector<CardRow>& rows = sectionRows(card_, section);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const CardRow& row = rows[static_cast<size_t>(r)];
        grid->setItem(r, 0, cell(qs(row.caption)));
        grid->setItem(r, 1, cell(qs(shownValue(section, row))));
        grid->setItem(r, 2, cell(qs(row.field)));
        grid->setItem(r, 3, cell(qs(row.code)));
    }
}

// Rebuilds the whole grid from card_.ASOFT on every call. The requested row is clamped: after the
// fifth and last program is deleted, row 4 is asked for and row 3 is selected. An empty list
// selects nothing.
void WinKart::showSoft(int selectRow) {
    gridSoft_->setRowCount(static_cast<int>(card_.ASOFT.size()));
    for (int r = 0; r < gridSoft_->rowCount(); ++r) {
        const SoftGridRow s = softGridRow(ctx_, card_.ASOFT[static_cast<size_t>(r)]);
        gridSoft_->setItem(r, 0, cell(qs(s.name)));
        gridSoft_->setItem(r, 1, cell(qs(s.publisher)));
        gridSoft_->setItem(r, 2, cell(qs(s.licenceName)));
        gridSoft_->setItem(r, 3, cell(dateCell(s.date), true));
        gridSoft_->setItem(r, 4, cell(qs(s.folder)));
        gridSoft_->setItem(r, 5, cell(qs(s.licenceCode)));
    }
    if (gridSoft_->rowCount() > 0) {
        gridSoft_->selectRow(std::clamp(selectRow, 0, gridSoft_->rowCount() - 1));
    }
}

// With single selection, the first selected item's row is the selected row. Without a selection
// the result is nullopt, which is passed on as is.
std::optional<size_t> WinKart::selected(QTableWidget* grid) const {
    const QList<QTableWidgetItem*> items = grid->selectedItems();
    if (items.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<size_t>(items.front()->row());
}

// Maps the grid's object name to its grid and section; an unknown name does nothing.
void WinKart::editData(const QString& gridName) {
    QTableWidget* grid = nullptr;
    Section section = Section::Data;
    if (gridName == QLatin1String("GridData")) {
        grid = gridData_;
    } else if (gridName == QLatin1String("GridOS")) {
        grid = gridOS_;
        section = Section::OS;
    } else if (gridName == QLatin1String("GridUch")) {
        grid = gridUch_;
        section = Section::Uch;
    }
    if (grid == nullptr) {
        return;
    }
    const auto row = selected(grid);
    if (EDITDATA(ctx_, card_, section, row)) {
        // The row is dereferenced after a true result, so EDITDATA must return true only when it
        // was given a row. The caption and field columns do not change, so only the value and the
        // code are redrawn.
        const CardRow& changed = sectionRows(card_, section)[*row];
        const int r = static_cast<int>(*row);
        grid->setItem(r, 1, cell(qs(shownValue(section, changed))));
        grid->setItem(r, 3, cell(qs(changed.code)));
        grid->selectRow(r);
    }
}

void WinKart::softEdit(bool edit) {
    const auto row = selected(gridSoft_);
    if (SOFTEDIT(ctx_, card_, edit, row)) {
        // An edit reselects the edited row. An add selects the last row, on the assumption that
        // the new program was appended: with 3 programs, the add gives 4 and row 3 is selected.
        showSoft(edit ? static_cast<int>(*row) : static_cast<int>(card_.ASOFT.size()) - 1);
    }
}

void WinKart::delSoft() {
    const auto row = selected(gridSoft_);
    if (DELSOFT(ctx_, card_, row)) {
        // Reselecting the deleted index moves the selection to the next program, or to the new
        // last one through the clamp in showSoft.
        showSoft(static_cast<int>(*row));
    }
}

void WinKart::scan() {
    collect::useThisMachine(ctx_);
    const collect::LogicalDiskDriveList drives(*ctx_.wmi, ctx_.COMPNAME);
    // The count passed to the callback is not used; after programs are added, the grid is redrawn
    // and its last row is selected.
    collect::READPORTABLE(ctx_, card_, drives, this,
                          [this](int) { showSoft(static_cast<int>(card_.ASOFT.size()) - 1); });
}

void WinKart::document() {
    // Uses the comment box's current text rather than card_.comment, so an unsaved comment appears
    // in the document.
    KARTCREATERTF(ctx_, card_, txtComent_->text().toStdString());
}

// Refused and NotExported leave the window open for another try. The outcome is kept for
// lastSave().
void WinKart::save() {
    lastSave_ = SAVEKART(ctx_, card_, txtComent_->text().toStdString());
    if (lastSave_ == SaveOutcome::Stored) {
        if (list_.refreshList) {
            list_.refreshList();
        }
        done(QDialog::Accepted);
        // Called after done(): done() only sets the result and hides the window, so this still
        // runs before exec returns.
        if (list_.computerAdded && card_.mode == CardMode::NewComputer) {
            list_.computerAdded();
        }
    } else if (lastSave_ == SaveOutcome::Exported) {
        done(QDialog::Accepted);
    }
}

// A gridSoft_ null check guards against events arriving before softGrid has run.
bool WinKart::eventFilter(QObject* watched, QEvent* event) {
    if (gridSoft_ != nullptr && watched == gridSoft_->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        softMenu_->popup(menuAt_);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Escape and any call of reject() leave the card open.
void WinKart::reject() {}

// OpenCardScope lasts until the function returns, so it covers the reading, the window and the
// portable clean-up.
void KARTC(Context& ctx, CardMode mode, const ListUpdates& list) {
    std::optional<Card> card = prepareCard(ctx, mode);
    if (!card) {
        return;
    }
    const OpenCardScope open(ctx, *card);
    QWidget* parent = QApplication::activeWindow();
    if (mode != CardMode::Stored) {
        // If reading this machine fails, a portable run is ended first; the window named WinSpl is
        // closed in every mode.
        if (!collect::READCOMP(ctx, *card, parent)) {
            if (mode == CardMode::Portable) {
                endPortableRun(ctx);
            }
            releasePortableWindow();
            return;
        }
        afterReading(*card);
    }
    fillGrids(ctx, *card);
    if (ctx.stateChanged) {
        ctx.stateChanged();  // the card is loaded: the error log's entry lists it
    }
    WinKart window(ctx, *card, list, parent);
    // With no active window the primary screen is used; if no screen is available at all, the
    // window is not moved.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        window.move(ui::centredPosition(screen->availableGeometry(), window.size()));
    }
    window.exec();
    // A portable run ends after every closing, whatever lastSave() holds; endPortableRun decides
    // whether the working copies stay.
    if (mode == CardMode::Portable) {
        endPortableRun(ctx);
        releasePortableWindow();
    }
}

}  // namespace kvq::card
