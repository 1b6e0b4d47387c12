/*
 * Builds the main register window: menus, a toolbar, a caption strip with the computer count, the
 * table of computers and a three-part status bar, and sends each menu entry to an action in
 * MainActions or to a method here. RSTR creates and shows the window and defers ENTERAPP to the
 * event loop; ENTERAPP opens the tables through startWork, and ACTBROWSE builds a fresh view and
 * model over computers_. Moving the current row moves COMP to that row's record, and after an
 * action the list is refreshed and the highlight follows COMP. CLOSEBRWSP runs once, guarded by
 * closing_: it hands the visible column order and widths to finishWork and ends the application
 * when endsApplication_ is set.
 */
#include "register/gui/MainWin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "documents/OpenForUser.h"
#include "register/ComputerOps.h"
#include "register/Labels.h"
#include "register/Start.h"
#include "register/TransferImport.h"
#include "register/gui/WinFilt.h"
#include "register/gui/WinStru.h"
#include "ui/gui/BusyCursor.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/MarkedListModel.h"
#include "ui/gui/QtText.h"
#include "ui/gui/ResourceImage.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reg {

namespace {

// Twenty leading spaces, then the caption; the count label is placed just after the measured width
// of this whole string.
const QString kCaptionStrip =
    QString(20, QLatin1Char(' ')) + QStringLiteral("Реестр компьютеров организации  -");

}  // namespace

MainWin::MainWin(Context& ctx, MainActions actions, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), actions_(std::move(actions)), computers_(ctx) {
    setObjectName(QStringLiteral("MainWin"));
    setWindowTitle(ui::qs(" " + ctx.CNAMEAPP));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(ui::lookFont(10));
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    setMinimumSize(900, 600);
    // The available area, without the taskbar, is used for centring; the full screen height is
    // used for the window height.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize full = QGuiApplication::primaryScreen()->size();
    // KWIDHT is the screen width over 1024 (set in RSTR): on a 1920-wide screen it is 1.875,
    // giving a width of lround(1687.5) = 1688. The height is the screen height less 35, and
    // neither side goes below 900 x 600.
    resize(std::max(900, static_cast<int>(std::lround(900 * ctx.KWIDHT))),
           std::max(600, full.height() - 35));
    move(ui::centredPosition(screen, size()));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ui::toColor(ctx.CLRMAIN));
    setPalette(pal);
    ui::setToolTipColours(*this, ctx.ACLR);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("MainClient"));
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);

    buildMenu();
    buildToolBar(client_);

    lblTitle_ = new QLabel(QStringLiteral("Учет компьютеров и программного обеспечения"), client_);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setFont(ui::lookFont(14));
    lblTitle_->adjustSize();
    lblTitle_->move(540, 20);

    lblTit1_ = new QLabel(kCaptionStrip, client_);
    lblTit1_->setObjectName(QStringLiteral("lblTit1"));
    lblTit1_->setFont(ui::lookFont(12));
    lblTit1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTit1_->setAutoFillBackground(true);
    QPalette strip = lblTit1_->palette();
    strip.setColor(QPalette::Window, ui::toColor(ctx.ACLR[1]));
    lblTit1_->setPalette(strip);

    lblCount_ = new QLabel(QStringLiteral("000"), client_);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    lblCount_->setFont(ui::lookFont(12));
    lblCount_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The strip's text is measured in the font this desktop has: the count stands after it.
    const int afterText = QFontMetrics(lblTit1_->font()).horizontalAdvance(kCaptionStrip) + 6;
    // The count never starts left of x = 350, even when the caption measures narrower.
    lblCount_->setGeometry(std::max(350, afterText), 55, 50, 30);

    // Placeholder until the tables are open.
    brw_ = new QTableView(client_);
    // Every action path ends in brw_->setFocus(), so a view must exist even before ACTBROWSE runs.
    ui::plainHeaders(*brw_);
    brw_->setObjectName(QStringLiteral("BrwSP"));

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    QFont barFont = ui::lookFont(10);
    barFont.setBold(true);
    bar->setFont(barFont);
    // The labels carry the bold font themselves: a style may give labels a font of their own.
    status1_ = new QLabel(QStringLiteral(" "), bar);
    status1_->setFont(barFont);
    status1_->setObjectName(QStringLiteral("StatusItem1"));
    status2_ = new QLabel(QStringLiteral(" "), bar);
    status2_->setFont(barFont);
    status2_->setObjectName(QStringLiteral("StatusItem2"));
    status2_->setFixedWidth(500);
    // The date is read once, here; nothing in this window updates it later.
    status3_ = new QLabel(ui::qs(ctx.clock->now().date.toText()), bar);
    status3_->setObjectName(QStringLiteral("StatusItem3"));
    status3_->setFont(barFont);
    status3_->setFixedWidth(84);
    // Comments and names from the tables, shown as they are written.
    status1_->setTextFormat(Qt::PlainText);
    status2_->setTextFormat(Qt::PlainText);
    bar->addWidget(status1_, 1);
    bar->addWidget(status2_);
    bar->addWidget(status3_);
    setStatusBar(bar);

    auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(altF4, &QShortcut::activated, this, &MainWin::CLOSEBRWSP);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &MainWin::openHelp);
    // Places the strip and list for the initial size; resizeEvent repeats this on every later
    // resize.
    layoutList();
}

MainWin::~MainWin() {
    // The list's model reads computers_, which goes before the child widgets would.
    delete brw_;
}

// A null name leaves the action without an object name.
QAction* MainWin::addItem(QMenu* menu, const QString& text, const char* name) {
    QAction* a = menu->addAction(text);
    if (name != nullptr) {
        a->setObjectName(QString::fromLatin1(name));
    }
    return a;
}

// Calls the action with ctx_ and any extra arguments. The list is refreshed only while the tables
// are open, so rows the action added, removed or reordered show up. Focus returns to the list even
// when the action is absent.
template <class F, class... A>
void MainWin::run(const F& action, A&&... args) {
    // A window test may leave entries out; the program fills every one.
    if (action) {
        action(ctx_, std::forward<A>(args)...);
        if (tablesOpen_) {
            refreshList();
        }
    }
    brw_->setFocus();
}

QMenu* MainWin::addPopup(const QString& title, const char* name) {
    QMenu* m = menuBar()->addMenu(title);
    m->setObjectName(QString::fromLatin1(name));
    m->setFont(ui::lookFont(11));
    return m;
}

// The menu bar shows the popups in the order of these calls.
void MainWin::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setFont(ui::lookFont(11));
    ui::setMenuBackground(*bar, ctx_.ACLR[0], false);
    buildDataMenu();
    buildOperationsMenu();
    buildDocumentsMenu();
    buildExtraMenu();
    buildServiceMenu();
    buildInfoMenu();
    buildExitMenu();
}

void MainWin::buildDataMenu() {
    QMenu* m1 = addPopup(QStringLiteral("Данные"), "Men1");
    connect(addItem(m1, QStringLiteral("Основные списки"), nullptr), &QAction::triggered, this,
            [this] { run(actions_.SPRSPIS); });
    connect(addItem(m1, QStringLiteral("Типы оборудования"), nullptr), &QAction::triggered, this,
            [this] { run(actions_.SPRDOPOB); });
    connect(addItem(m1, QStringLiteral("Справочник кабинетов"), nullptr), &QAction::triggered, this,
            [this] { run(actions_.SPRCABIN); });
}

void MainWin::buildOperationsMenu() {
    QMenu* m2 = addPopup(QStringLiteral("Операции"), "Men2");
    connect(addItem(m2, QStringLiteral("Открыть карточку компьютера"), "Men21"),
            &QAction::triggered, this,
            [this] { run(actions_.KARTC, CardMode::Stored, listCallbacks()); });
    connect(addItem(m2, QStringLiteral("Снять характеристики компьютера"), "Men22"),
            &QAction::triggered, this,
            [this] { run(actions_.KARTC, CardMode::NewComputer, listCallbacks()); });
    connect(addItem(m2, QStringLiteral("Занести данные компьютера в базу"), "Men23"),
            &QAction::triggered, this, &MainWin::COMPTOBASE);
    connect(addItem(m2, QStringLiteral("Удалить компьютер из базы"), "Men24"), &QAction::triggered,
            this, &MainWin::DELSP);
    connect(addItem(m2, QStringLiteral("Копировать данные компьютера в новый"), "Men25"),
            &QAction::triggered, this, &MainWin::COPYCOMP);
    m2->addSeparator();
    connect(addItem(m2, QStringLiteral("Установка фильтра"), "Men26"), &QAction::triggered, this,
            &MainWin::CABOTLFILT);
    connect(addItem(m2, QStringLiteral("Установка колонок реестра"), "Men27"), &QAction::triggered,
            this, &MainWin::SETCOLUMNBRW);
}

void MainWin::buildDocumentsMenu() {
    QMenu* m3 = addPopup(QStringLiteral("Документы"), "Men3");
    // The registers run as they are; none of them is followed by a refresh of the list here.
    connect(addItem(m3, QStringLiteral("Общий реестр компьютеров"), nullptr), &QAction::triggered,
            this, [this] {
                // Only this register gets the list callbacks; afterwards the highlight is moved to
                // wherever COMP was left.
                if (tablesOpen_ && actions_.REPCOMPH) {
                    actions_.REPCOMPH(ctx_, "Реестр компьютеров", listCallbacks());
                    followTable();
                }
                brw_->setFocus();
            });
    // The action is named by a pointer to a MainActions member, so one lambda serves every report.
    // actions_ is read through it when the entry is triggered.
    struct Report {
        const char* item;
        const char* file;
        std::function<void(Context&, const std::string&)> MainActions::*action;
    };
    const Report first[] = {
        {"Реестр компьютеров с установленным ПО", "Реестр компьютеров с ПО",
         &MainActions::REPKESTROVAH},
        {"Реестр компьютеров с дополнительным оборудованием",
         "Реестр компьютеров с дополнительным оборудованием", &MainActions::REPCOMPDOPO},
    };
    const Report second[] = {
        {"Реестр операционных систем", "Реестр операционных систем", &MainActions::REPOSH},
        {"Общий реестр установленного ПО", "Общий реестр ПО", &MainActions::REPSOFTH},
        {"Реестр установленного ПО по компьютерам", "Реестр ПО по компьютерам",
         &MainActions::REPSOFTCOMPH},
        {"Реестр установленного ПО по лицензиям", "Реестр ПО по лицензиям",
         &MainActions::REPSOFTLICH},
    };
    // Generic, because the two arrays have different lengths and so different types.
    auto addReports = [&](const auto& reports) {
        for (const Report& r : reports) {
            connect(addItem(m3, QString::fromUtf8(r.item), nullptr), &QAction::triggered, this,
                    [this, r] {
                        const auto& action = actions_.*(r.action);
                        if (tablesOpen_ && action) {
                            // The busy cursor lasts for the whole report and the followTable after
                            // it.
                            ui::BusyCursor busy;
                            action(ctx_, r.file);
                            followTable();
                        }
                        brw_->setFocus();
                    });
        }
    };
    addReports(first);
    m3->addSeparator();
    addReports(second);
    m3->addSeparator();
    connect(addItem(m3, QStringLiteral("Наклейки на системный блок"), nullptr), &QAction::triggered,
            this, &MainWin::LABELCOMP);
}

void MainWin::buildExtraMenu() {
    QMenu* m4 = addPopup(QStringLiteral("Дополнительно"), "Men4");
    connect(addItem(m4, QStringLiteral("Дополнительное оборудование и оргтехника"), "Men41"),
            &QAction::triggered, this, [this] { run(actions_.DOPDEVICE); });
    connect(addItem(m4, QStringLiteral("Сервисное обслуживание и ремонт компьютеров"), "Men42"),
            &QAction::triggered, this,
            [this] { run(actions_.SERVISECD, service::ServiceKind::Computers); });
    connect(
        addItem(m4, QStringLiteral("Сервисное обслуживание и ремонт дополнительного оборудования"),
                "Men43"),
        &QAction::triggered, this,
        [this] { run(actions_.SERVISECD, service::ServiceKind::Devices); });
    m4->addSeparator();
    connect(addItem(m4, QStringLiteral("Расположение оборудования по кабинетам"), "Men44"),
            &QAction::triggered, this, [this] { run(actions_.PLANCABINET); });
}

void MainWin::buildServiceMenu() {
    QMenu* m5 = addPopup(QStringLiteral(" Служебные "), "Men5");
    connect(addItem(m5, QStringLiteral("Резервные копии"), "Men51"), &QAction::triggered, this,
            [this] {
                if (actions_.BROWSEARHIV) {
                    actions_.BROWSEARHIV(ctx_);
                }
                // With COMP closed, tablesOpen_ is cleared before CLOSEBRWSP, so finishWork is
                // skipped and the window closes.
                if (!ctx_.db.isOpen("COMP")) {
                    // The backup window could not open the tables again: the program ends.
                    tablesOpen_ = false;
                    CLOSEBRWSP();
                    return;
                }
                // A restore or a new backup opened the tables again (packed, without the
                // filter): the list is built anew.
                ACTBROWSE();
                // A non-empty filter leaves the status text as it was.
                if (ctx_.CABOTLFILTER.empty()) {
                    setStatusFilter(" ");
                }
                brw_->setFocus();
            });
    connect(addItem(m5, QStringLiteral("Импорт данных"), "Men52"), &QAction::triggered, this,
            [this] {
                // The busy cursor also covers the list refresh that run performs after the import.
                ui::BusyCursor busy;
                run(actions_.COPYOLDVER, listCallbacks());
            });
    connect(addItem(m5, QStringLiteral("Установка пароля"), "Men53"), &QAction::triggered, this,
            [this] { run(actions_.SETLOGIN); });
}

void MainWin::buildInfoMenu() {
    QMenu* m6 = addPopup(QStringLiteral(" Информация"), "Men6");
    connect(addItem(m6, QStringLiteral("Описание программы"), "Men62"), &QAction::triggered, this,
            &MainWin::openHelp);
    connect(addItem(m6, QStringLiteral("О программе..."), "Men63"), &QAction::triggered, this,
            [this] { run(actions_.ABOUTPROG, ctx_.CNAMEAPP); });
}

void MainWin::buildExitMenu() {
    QMenu* m7 = addPopup(QStringLiteral(" Выход "), "Men7");
    connect(addItem(m7, QStringLiteral("Завершение работы"), "Men71"), &QAction::triggered, this,
            &MainWin::CLOSEBRWSP);
}

void MainWin::buildToolBar(QWidget* client) {
    toolBar_ = new QToolBar(client);
    toolBar_->setObjectName(QStringLiteral("ToolBar_1"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setFont(ui::lookFont(11));
    struct Button {
        const char* name;
        const char* caption;
        ui::Image image;
        void (MainWin::*slot)();
    };
    // Entries with a null slot open the card through KARTC instead of calling a method; their
    // CardMode is chosen by name below.
    const Button buttons[] = {
        {"Tbar1", "Открыть", ui::Image::COMP, nullptr},
        {"Tbar2", "Снять", ui::Image::FIND, nullptr},
        {"tbar3", "Занести", ui::Image::COMPB, &MainWin::COMPTOBASE},
        {"tbar4", "Удалить", ui::Image::DEL, &MainWin::DELSP},
        {"tbar5", "Копия", ui::Image::COPY, &MainWin::COPYCOMP},
        {"tbar6", "Фильтр", ui::Image::FILT, &MainWin::CABOTLFILT},
    };
    for (const Button& b : buttons) {
        // A separator goes before the Filter button only, setting it apart from the record
        // buttons.
        if (b.slot == &MainWin::CABOTLFILT) {
            toolBar_->addSeparator();
        }
        QAction* a = toolBar_->addAction(ui::imageIcon(b.image), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        // widgetForAction can return null; the size and object name are then left to the toolbar.
        if (QWidget* w = toolBar_->widgetForAction(a)) {
            w->setObjectName(QString::fromLatin1(b.name));
            // 80 x 40, taller when the desktop's font needs it for the caption.
            w->setFixedWidth(80);
            w->setMinimumHeight(40);
        }
        const CardMode mode =
            std::string_view(b.name) == "Tbar1" ? CardMode::Stored : CardMode::NewComputer;
        if (b.slot != nullptr) {
            // The member pointer is captured by value, and focus returns to the list after the
            // slot.
            connect(a, &QAction::triggered, this, [this, slot = b.slot] {
                (this->*slot)();
                brw_->setFocus();
            });
        } else {
            connect(a, &QAction::triggered, this,
                    [this, mode] { run(actions_.KARTC, mode, listCallbacks()); });
        }
    }
    toolBar_->adjustSize();
    toolBar_->move(0, 0);
}

// The list starts at y = 85, under the strip. Its height is the client height plus the status bar
// height less 110. For example, a client of 700 with a 25-high bar gives 725 - 110 = 615, so the
// list ends at 85 + 615 = 700, the client's bottom edge.
void MainWin::layoutList() {
    const int w = client_->width();
    lblTit1_->setGeometry(0, 55, w, 30);
    // The count sits over the right part of the full-width strip, so it is raised each time the
    // strip is placed.
    lblCount_->raise();
    const int clientHeight = client_->height() + (statusBar() ? statusBar()->height() : 0);
    brw_->setGeometry(1, 85, std::max(0, w - 1), std::max(0, clientHeight - 110));
}

void MainWin::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutList();
}

// Returns false when startWork ends the session, after closing the window; otherwise it marks the
// tables open and builds the list.
bool MainWin::ENTERAPP(const std::string& argument) {
    StartOutcome outcome;
    {
        // Opening packs every table.
        ui::BusyCursor busy;
        outcome = startWork(ctx_, argument, actions_.BROWSEARHIV);
    }
    if (outcome == StartOutcome::End) {
        // Set before close() so that closeEvent does not run CLOSEBRWSP.
        closing_ = true;
        close();
        if (endsApplication_) {
            QCoreApplication::exit(0);
        }
        return false;
    }
    tablesOpen_ = true;
    ACTBROWSE();
    return true;
}

// Guarded by closing_, so the window close button, Alt+F4 and the menu entry all finish the work
// only once.
void MainWin::CLOSEBRWSP() {
    if (closing_) {
        return;
    }
    closing_ = true;
    std::vector<ShownColumn> order;
    if (tablesOpen_ && model_ != nullptr) {
        const QHeaderView* header = brw_->horizontalHeader();
        const auto& columns = computers_.columns();
        // k is the on-screen position and logicalIndex maps it to the model column. The order is
        // saved as the user arranged it, with each column's current width and mark flag.
        for (int k = 0; k < header->count(); ++k) {
            const int logical = header->logicalIndex(k);
            // Positions the header knows but the column list lacks are skipped.
            if (logical < 0 || logical >= static_cast<int>(columns.size())) {
                continue;
            }
            const ListColumn& c = columns[static_cast<size_t>(logical)];
            order.push_back({c.header, header->sectionSize(logical), c.mark});
        }
    }
    // finishWork runs only while the tables are open; clearing the flag stops a second call.
    if (tablesOpen_) {
        finishWork(ctx_, order);
        tablesOpen_ = false;
    }
    close();
    if (endsApplication_) {
        QCoreApplication::exit(0);
    }
}

// 1-based model columns in on-screen order: if the third column is dragged to the front, the array
// begins with 3. It is empty before ACTBROWSE has built a model.
std::vector<int> MainWin::columnOrderArray() const {
    std::vector<int> order;
    if (model_ != nullptr) {
        const QHeaderView* header = brw_->horizontalHeader();
        for (int k = 0; k < header->count(); ++k) {
            order.push_back(header->logicalIndex(k) + 1);
        }
    }
    return order;
}

void MainWin::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        CLOSEBRWSP();
    }
    // The close is always accepted; closing cannot be refused here.
    event->accept();
}

// Rebuilds the list and returns its row count, then replaces the whole view. New column sets,
// widths and order from the chooser or from reopened tables therefore start from a clean header.
void MainWin::ACTBROWSE() {
    const int count = computers_.rebuild();
    auto* view = new QTableView(client_);
    ui::plainHeaders(*view);
    view->setObjectName(QStringLiteral("BrwSP"));
    view->setFont(ui::lookFont(10));
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(view->font()).height() + 6);
    // The model is a child of the view, so it is deleted together with the view it serves.
    auto* model = new ui::MarkedListModel(computers_, view);
    view->setModel(model);
    QHeaderView* header = view->horizontalHeader();
    header->setMinimumSectionSize(8);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const auto& columns = computers_.columns();
    // Section i is model column i; the widths are applied before the user can move sections.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        header->resizeSection(i, columns[static_cast<size_t>(i)].width);
    }
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logical) { HCLICKBRW(logical + 1); });
    // A double click toggles the row's mark and repaints only that row.
    connect(view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        computers_.toggleMark(index.row());
        model_->rowChanged(index.row());
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });

    if (brw_ != nullptr) {
        brw_->hide();
        // The old view is hidden at once and deleted once control returns to the event loop.
        brw_->deleteLater();
    }
    brw_ = view;
    model_ = model;
    layoutList();
    brw_->show();

    lblCount_->setText(QString::number(count));
    // Shows the comment of COMP's current record even when the list has no rows.
    setStatusComment(computers_.commentOf(ctx_.db.table("COMP").recno()));
    if (count > 0) {
        // Making row 0 current fires currentRowChanged, which moves COMP to that row's record.
        brw_->selectRow(0);
        brw_->setCurrentIndex(model_->index(0, 0));
    }
    brw_->setFocus();
}

// recnoAt gives 0 for a row it has no record for; COMP is then left where it stands.
void MainWin::currentRowChanged(int row) {
    const uint32_t recno = computers_.recnoAt(row);
    if (recno == 0) {
        return;
    }
    dbf::Table& comp = ctx_.db.table("COMP");
    comp.go(recno);
    setStatusComment(computers_.commentOf(recno));
}

void MainWin::refreshList() {
    if (model_ == nullptr || !ctx_.db.isOpen("COMP")) {
        return;
    }
    dbf::Table& comp = ctx_.db.table("COMP");
    // The position is saved before reload and restored after it, so the same record stays
    // highlighted when it is still listed.
    const uint32_t current = comp.recno();
    model_->reload();
    comp.go(current);
    const int row = computers_.rowOf(current);
    if (row >= 0) {
        brw_->setCurrentIndex(model_->index(row, 0));
        brw_->selectRow(row);
    } else if (model_->rowCount() > 0) {
        brw_->setCurrentIndex(model_->index(0, 0));
        brw_->selectRow(0);
        currentRowChanged(0);
    } else {
        // With no rows, COMP goes to its top and the comment is blanked.
        comp.goTop();
        setStatusComment(" ");
    }
}

void MainWin::followTable() {
    // A register may move COMP (the operating-system register puts it on its first record)
    // and leaves the rows as they are: the highlight goes where the table stands, so that what
    // is highlighted is what "Открыть" and "Удалить" act on.
    if (model_ == nullptr || !ctx_.db.isOpen("COMP")) {
        return;
    }
    const uint32_t current = ctx_.db.table("COMP").recno();
    const int row = computers_.rowOf(current);
    // Nothing changes when COMP's record is not listed or is already the highlighted row.
    if (row < 0 || row == brw_->currentIndex().row()) {
        return;
    }
    brw_->setCurrentIndex(model_->index(row, 0));
    brw_->selectRow(row);
    setStatusComment(computers_.commentOf(current));
}

// Refresh, select by record number and count change; each callback captures this, so it is valid
// only while the window exists.
ListCallbacks MainWin::listCallbacks() {
    return {[this] { refreshList(); }, [this](uint32_t recno) { selectRecord(recno); },
            [this](int delta) { addToCount(delta); }};
}

// Takes a record number, not a row; a record that is not listed leaves the selection unchanged.
void MainWin::selectRecord(uint32_t recno) {
    const int row = computers_.rowOf(recno);
    if (row < 0 || model_ == nullptr) {
        return;
    }
    brw_->setCurrentIndex(model_->index(row, 0));
    brw_->selectRow(row);
    currentRowChanged(row);
}

void MainWin::addToCount(int delta) {
    // The count is kept only in the label's text: "12" with delta -1 becomes "11", and the initial
    // "000" reads as 0.
    lblCount_->setText(QString::number(lblCount_->text().trimmed().toLongLong() + delta));
}

void MainWin::setStatusComment(const std::string& text) {
    status1_->setText(ui::qs(text));
}

void MainWin::setStatusFilter(const std::string& text) {
    status2_->setText(ui::qs(text));
}

void MainWin::HCLICKBRW(int column) {
    computers_.headerClick(column - 1);
    refreshList();
}

void MainWin::CABOTLFILT() {
    if (!tablesOpen_) {
        return;
    }
    // COMP is made the selected table before the filter window runs.
    ctx_.db.select("COMP");
    const std::optional<FilterChoice> choice = runFilterWindow(ctx_, this);
    // A cancelled window passes an empty choice; the returned text goes to the filter part of the
    // status bar.
    const std::string status = applyFilter(ctx_, choice);
    refreshList();
    // Record number 1, not the first row; when record 1 is filtered out, the highlight stays where
    // refreshList put it.
    selectRecord(1);
    brw_->setFocus();
    setStatusComment(computers_.commentOf(ctx_.db.table("COMP").recno()));
    setStatusFilter(status);
}

void MainWin::COPYCOMP() {
    ui::BusyCursor busy;
    if (tablesOpen_ && copyComputer(ctx_)) {
        // The refresh comes before the count update; only a successful copy changes either.
        refreshList();
        addToCount(1);
    }
}

void MainWin::DELSP() {
    ui::BusyCursor busy;
    // The count drops by one only when deleteComputer reports success.
    if (tablesOpen_ && deleteComputer(ctx_)) {
        addToCount(-1);
        refreshList();
        selectRecord(1);
    }
}

void MainWin::COMPTOBASE() {
    ui::BusyCursor busy;
    if (tablesOpen_ && importTransferFile(ctx_) == ImportOutcome::Imported) {
        dbf::Table& comp = ctx_.db.select("COMP");
        // The imported computer is appended to COMP, so its last physical record is the new one.
        // refreshList keeps COMP there and selectRecord highlights it.
        comp.goLastPhysical();
        addToCount(1);
        refreshList();
        selectRecord(comp.recno());
    }
}

void MainWin::LABELCOMP() {
    if (tablesOpen_) {
        // Qualified so the free function in reg is called rather than this member of the same
        // name.
        reg::LABELCOMP(ctx_);
        followTable();
    }
    brw_->setFocus();
}

void MainWin::SETCOLUMNBRW() {
    // A new column set needs a new header, so the whole view is rebuilt.
    if (tablesOpen_ && runColumnChooser(ctx_, this)) {
        ACTBROWSE();
    }
    brw_->setFocus();
}

void MainWin::openHelp() {
    const std::filesystem::path help = ctx_.PATHAPP / "Kestrova.chm";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(help, ec)) {
        ctx_.dialogs->exclamation("Warning", "Help file Kestrova.chm is not found!");
        return;
    }
    // The help file is checked for first, so a missing file gives a warning instead of an attempt
    // to open it.
    documents::openForUser(ctx_, help, documents::Opened::Help, 1);
}

int RSTR(Context& ctx, const std::string& firstArgument, MainActions actions) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Set before the window is built, since its constructor sizes itself from KWIDHT: a 1280-wide
    // screen gives 1.25. Without a primary screen it is 1.0.
    ctx.KWIDHT = screen != nullptr ? screen->size().width() / 1024.0 : 1.0;
    ctx.ASPISLIC.clear();
    ctx.ASPISCAB.clear();
    ctx.ASPISOTL.clear();
    ctx.CABOTLFILTER.clear();
    ctx.AFLD.clear();
    ctx.CPAR1 = firstArgument;
    // The window lives on the stack for the whole event loop; setEndsApplication makes closing it
    // end exec.
    MainWin window(ctx, std::move(actions));
    window.setEndsApplication(true);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ctx.PATHAPP / "Kestrova.chm", ec)) {
        ctx.dialogs->exclamation("Warning", "Help file Kestrova.chm is not found!");
    }
    window.show();
    // Deferred to the event loop so the window is on screen before the tables are opened and
    // packed.
    QTimer::singleShot(0, &window, [&] { window.ENTERAPP(ctx.CPAR1); });
    return QApplication::exec();
}

}  // namespace kvq::reg
