/*
 * Runs the device window: a tool bar, a title strip, the device grid over DeviceList, and a footer
 * with the comment of the device under the cursor. The grid's current row and DOPO's current
 * record are kept together. currentRowChanged moves DOPO to the row, and refresh reads the rows
 * again and puts the cursor back on DOPO's record. Edit, delete, filter, a header click and the
 * register documents each end in refresh. DOPDEVICE brackets the window with openDevices and
 * closeDevices, and a guard's destructor runs closeDevices however exec ends.
 */
#include "equipment/gui/WinDev.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "equipment/DeviceFilter.h"
#include "equipment/DeviceLabels.h"
#include "equipment/DeviceRegisters.h"
#include "equipment/gui/WinDEdit.h"
#include "equipment/gui/WinFilt.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/MarkedListModel.h"
#include "ui/gui/NoToolTip.h"
#include "ui/gui/QtText.h"
#include "ui/gui/ResourceImage.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::equipment {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 680;
constexpr int kStripTop = 34;
// The list starts at 64, under the 34-high tool bar and the 30-high title strip, and ends at 619,
// just above the footer at 625.
constexpr int kListTop = kStripTop + 30;
constexpr int kListHeight = 555;
constexpr int kFooterTop = 625;

QLabel* strip(const QString& text, const Rgb& colour, QWidget* parent, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Auto-fill has to be on for the palette's Window colour to be painted as the strip's
    // background.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, ui::toColor(colour));
    l->setPalette(pal);
    return l;
}

}  // namespace

WinDev::WinDev(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), devices_(ctx) {
    setObjectName(QStringLiteral("WinDev"));
    setWindowTitle(ui::qs(ctx.CNAMEAPP));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    ui::setWindowLook(*this, kWidth, kHeight, ui::toColor(ctx.CLRMAIN));

    buildToolBar();

    auto* tit = strip(
        QString(20, QLatin1Char(' ')) + QStringLiteral("Дополнительное оборудование и оргтехника"),
        ctx.ACLR[1], this, "lblTit1");
    tit->setGeometry(0, kStripTop, kWidth, 30);

    brw_ = new QTableView(this);
    ui::plainHeaders(*brw_);
    brw_->setObjectName(QStringLiteral("brwDev"));
    brw_->setGeometry(0, kListTop, kWidth, kListHeight);
    brw_->setSelectionBehavior(QAbstractItemView::SelectRows);
    brw_->setSelectionMode(QAbstractItemView::SingleSelection);
    brw_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    brw_->setWordWrap(false);
    brw_->verticalHeader()->hide();
    brw_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 6 pixels, and the user cannot resize them.
    brw_->verticalHeader()->setDefaultSectionSize(QFontMetrics(brw_->font()).height() + 6);
    // The model is a child of the grid and reads devices_ on demand, which ties their lifetimes
    // together.
    model_ = new ui::MarkedListModel(devices_, brw_);
    brw_->setModel(model_);
    QHeaderView* header = brw_->horizontalHeader();
    header->setMinimumSectionSize(8);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < kDeviceColumnCount; ++i) {
        header->resizeSection(i, deviceColumns()[static_cast<size_t>(i)].width);
    }
    // Header sections are 0-based and HCLICKDOPO takes 1 to 7, so the mark column arrives as 1.
    // refresh then shows the new order with DOPO's record still under the cursor.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        HCLICKDOPO(ctx_, logical + 1);
        refresh();
    });
    connect(brw_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on any cell toggles that row's mark. Only that row is repainted, because
        // the set of rows does not change.
        devices_.toggleMark(index.row());
        model_->rowChanged(index.row());
    });
    connect(brw_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });

    auto* descr1 = strip(QStringLiteral("  Примечание"), ctx.ACLR[1], this, "lblDescr1");
    descr1->setGeometry(0, kFooterTop, kWidth, 25);
    lblDescr_ = new QLabel(this);
    lblDescr_->setObjectName(QStringLiteral("lblDescr"));
    lblDescr_->setTextFormat(Qt::PlainText);
    lblDescr_->setAttribute(Qt::WA_TranslucentBackground);
    // The comment text starts 20 pixels past the end of the caption's text, measured in the
    // caption's bold font.
    lblDescr_->move(QFontMetrics(descr1->font()).horizontalAdvance(descr1->text()) + 20,
                    kFooterTop + 4);

    // The first refresh selects DOPO's record, or the first row, and fills in the comment.
    refresh();
    brw_->setFocus();
}

WinDev::~WinDev() {
    // The model reads devices_, which goes before the child widgets would.
    delete brw_;
}

void WinDev::buildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar_1"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button {
        const char* name;
        const char* caption;
        ui::Image image;
        const char* tip;
    };
    // The order of this table fixes the action indices used below: 0 add, 1 open, 2 delete, 3
    // filter, 4 documents.
    const Button buttons[] = {
        {"tBar1", "Добавить", ui::Image::DOCADD, "Добавить новое оборудование"},
        {"tbar2", "Открыть", ui::Image::DOCEDIT, "Редактировать данные оборудования"},
        {"tbar3", "Удалить", ui::Image::DOCDEL, "Удалить оборудование из базы"},
        {"tbar4", "Фильтр", ui::Image::FILT, nullptr},
        {"tbar5", "Документ", ui::Image::TEXT, "Документы раздела"},
    };
    std::vector<QAction*> actions;
    for (const Button& b : buttons) {
        QAction* a = toolBar_->addAction(ui::imageIcon(b.image), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(b.tip != nullptr ? QString::fromUtf8(b.tip) : QString());
        if (QWidget* w = toolBar_->widgetForAction(a)) {
            w->setObjectName(QString::fromLatin1(b.name));
            w->setFixedSize(100, 28);
            if (auto* tb = qobject_cast<QToolButton*>(w)) {
                tb->setAutoRaise(true);
            }
            // Фильтр has no tip. Because Qt shows the action's text when the tip is empty,
            // NoToolTip is put on its button instead.
            if (b.tip == nullptr) {
                ui::NoToolTip::on(*w);
            }
        }
        actions.push_back(a);
    }
    connect(actions[0], &QAction::triggered, this, [this] { edit(EditMode::Add); });
    connect(actions[1], &QAction::triggered, this, [this] { edit(EditMode::Edit); });
    connect(actions[2], &QAction::triggered, this, &WinDev::remove);
    connect(actions[3], &QAction::triggered, this, &WinDev::filter);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("DocMenu"));
    menu_->setFont(ui::lookFont(11));  // FONT0
    struct Item {
        const char* name;
        const char* text;
        void (*make)(Context&);
    };
    const Item items[] = {
        {"MI1", "Реестр дополнительного оборудования ", REPDOPO},
        {"MI2", "Реестр дополнительного оборудования по типам", REPDOPOTYPE},
        {"MI3", "Наклейки на дополнительное оборудование", nullptr},
    };
    for (const Item& item : items) {
        // An item without a maker gets a separator above it and runs LABELDEVICE without a
        // refresh; the other items go through document.
        if (item.make == nullptr) {
            menu_->addSeparator();
        }
        QAction* a = menu_->addAction(QString::fromUtf8(item.text));
        a->setObjectName(QString::fromLatin1(item.name));
        if (item.make != nullptr) {
            connect(a, &QAction::triggered, this, [this, make = item.make] { document(make); });
        } else {
            connect(a, &QAction::triggered, this, [this] {
                LABELDEVICE(ctx_);
                brw_->setFocus();
            });
        }
    }
    connect(actions[4], &QAction::triggered, this, [this] {
        // The drop menu is anchored to the tool button of the action named tbar5, which is looked
        // up by that name.
        if (QWidget* w = toolBar_->widgetForAction(toolBar_->findChild<QAction*>("tbar5"))) {
            ui::SHOWBTNDROPMENU(*w, *menu_);
        }
    });
    toolBar_->setGeometry(0, 0, kWidth, kStripTop);
}

void WinDev::refresh() {
    dbf::Table& dopo = ctx_.db.table(kDevices);
    // The record is saved before the reload and restored after it. rowOf then finds its row, or
    // gives -1 when the filter or a delete has taken it out of view.
    const uint32_t current = dopo.recno();
    model_->reload();
    dopo.go(current);
    int row = devices_.rowOf(current);
    // A record that is no longer shown falls back to the first row, for example after a filter
    // excludes it; currentRowChanged then moves DOPO there.
    if (row < 0 && model_->rowCount() > 0) {
        row = 0;
    }
    if (row >= 0) {
        // The current index goes on column 1, not the mark column 0. currentRowChanged is also
        // called directly, so DOPO and the comment follow the row whether or not the selection
        // model sends its signal.
        brw_->setCurrentIndex(model_->index(row, 1));
        brw_->selectRow(row);
        currentRowChanged(row);
    } else {
        // With no rows shown, DOPO goes to its top record and the comment is emptied.
        dopo.goTop();
        lblDescr_->clear();
        lblDescr_->adjustSize();
    }
}

void WinDev::currentRowChanged(int row) {
    const uint32_t recno = devices_.recnoAt(row);
    // Record 0 means the row is outside the list, as for row -1 when no row is current; DOPO then
    // stays where it is.
    if (recno == 0) {
        return;
    }
    ctx_.db.table(kDevices).go(recno);
    lblDescr_->setText(ui::qs(devices_.commentOf(recno)));
    lblDescr_->adjustSize();
}

void WinDev::edit(EditMode mode) {
    // Adding needs no current device; editing returns at once when there is none.
    if (mode == EditMode::Edit && !devices_.hasCurrent()) {
        return;
    }
    // The rows are read again only when a device was written.
    if (DEVICEEDIT(ctx_, mode, this)) {
        refresh();
    }
    brw_->setFocus();
}

void WinDev::remove() {
    // DEVICEDEL relies on a device being under the cursor, so hasCurrent is checked first. refresh
    // then puts the cursor on the record DEVICEDEL moved to.
    if (devices_.hasCurrent() && DEVICEDEL(ctx_)) {
        refresh();
    }
    brw_->setFocus();
}

void WinDev::filter() {
    // The window refreshes whatever the filter dialog did, because DEVICEFILT applies its choice
    // after the dialog closes.
    DEVICEFILT(ctx_, this);
    refresh();
    brw_->setFocus();
}

void WinDev::document(void (*make)(Context&)) {
    make(ctx_);
    // The registers leave DOPO in record order, so the rows are read again in that order.
    refresh();
    brw_->setFocus();
}

void DOPDEVICE(Context& ctx) {
    // The computer record is taken before the guard exists. The guard's destructor then runs
    // closeDevices after exec returns, or while an exception from the window unwinds.
    const uint32_t computer = openDevices(ctx);
    struct Close {
        Context& ctx;
        uint32_t computer;
        ~Close() { closeDevices(ctx, computer); }
    } close{ctx, computer};
    // The window is parented to the active window and shown modally, so this call blocks until it
    // closes.
    WinDev window(ctx, QApplication::activeWindow());
    ui::centreOnScreen(window);
    window.exec();
}

}  // namespace kvq::equipment
