/*
 * Shows a service window as a modal Qt dialog over a ServiceSession. SERVISECD makes the session
 * before the dialog, so the dialog is destroyed first and the session then restores SRVC, the
 * selection and COMP. The grid reads SRVC through a DbfTableModel with six columns, three of them
 * shown through lookups. Header clicks, edits, deletions and documents all go to the session's
 * functions and end in refresh, which reloads the model and the description label.
 */
#include "service/gui/WinSrvc.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "reflists/RefList.h"
#include "service/ServiceForm.h"
#include "service/ServiceReports.h"
#include "ui/gui/DbfTableModel.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/QtText.h"
#include "ui/gui/ResourceImage.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::service {

namespace {

// Layout in pixels: the grid fills the height left under the toolbar and title (kBrowseTop) and
// above the band and the description, 680 - 62 - 22 - 50 = 546.
constexpr int kWidth = 1200;
constexpr int kHeight = 680;
constexpr int kBrowseTop = 62;
constexpr int kBandHeight = 22;
constexpr int kDescrHeight = 50;

using ui::qs;

QFont boldFont(int size) {
    QFont f = ui::lookFont(size);
    f.setBold(true);
    return f;
}

}  // namespace

WinSrvc::WinSrvc(ServiceSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    Context& ctx = session_.context();
    setObjectName(QStringLiteral("WinSrvc"));
    setWindowTitle(qs(ctx.CNAMEAPP + " Сервисное обслуживание"));
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    setModal(true);
    ui::setWindowLook(*this, kWidth, kHeight, ui::toColor(ctx.CLRMAIN));

    // The menu is built first because the toolbar's document button opens docMenu_.
    buildDocumentMenu();
    buildToolBar();

    // Twenty blanks before the text indent the title.
    auto* title = new QLabel(QString(20, QLatin1Char(' ')) +
                                 QStringLiteral("Сервисное обслуживание и ремонт ") +
                                 (session_.kind() == ServiceKind::Computers
                                      ? QStringLiteral("компьютеров")
                                      : QStringLiteral("дополнительного оборудования")),
                             this);
    title->setObjectName(QStringLiteral("lblTit1"));
    title->setFont(boldFont(11));
    title->setGeometry(0, 34, kWidth, 26);

    // The lookup columns hold references to ctx.ASPSRVC and to the session's lists, both filled
    // when the session opened and kept until it closes.
    const RefList& kinds = ctx.ASPSRVC;
    const ServiceLists& lists = session_.lists();
    // The column order matches HCLICKSRVS's fields, so header section i sorts on field i+1.
    std::vector<ui::DbfTableModel::Column> columns = {
        {QStringLiteral("Наименование"), "NAME_", {}},
        {QStringLiteral("Инв. №"), "INV_N", {}},
        {QStringLiteral("Дата"), "DATE_",
         [](dbf::Table& t) {
             // An empty date gives an empty cell.
             const dbf::Date d = t.getDate("DATE_");
             return d.empty() ? QString() : qs(d.toText());
         },
         Qt::AlignCenter},
        {QStringLiteral("Вид работы"), "ID_SRVC",
         [&kinds](dbf::Table& t) { return qs(reflists::NAMESPR(kinds, t.getString("ID_SRVC"))); }},
        {QStringLiteral("Категория исполнителя"), "ISP_TYPE",
         [&lists](dbf::Table& t) { return qs(categoryName(lists, t.getNumber("ISP_TYPE"))); }},
        {QStringLiteral("Исполнитель"), "ISP_", {}},
    };
    brw1_ = new QTableView(this);
    ui::plainHeaders(*brw1_);
    brw1_->setObjectName(QStringLiteral("brw1"));
    brw1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    brw1_->setWordWrap(false);
    brw1_->verticalHeader()->hide();
    // Before the rows are there: set afterwards, every row would be resized one by one.
    brw1_->verticalHeader()->setDefaultSectionSize(brw1_->fontMetrics().height() + 6);
    model_ = new ui::DbfTableModel(ctx.db, "SRVC", std::move(columns), brw1_);
    ui::bindBrowse(*brw1_, *model_);
    QHeaderView* header = brw1_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Six widths for the six columns; the last one then stretches to the grid's width.
    const int widths[] = {250, 120, 100, 250, 180, 250};
    for (int i = 0; i < 6; ++i) {
        header->resizeSection(i, widths[i]);
    }
    header->setStretchLastSection(true);
    brw1_->setGeometry(0, kBrowseTop, kWidth, kHeight - kBrowseTop - kBandHeight - kDescrHeight);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // Sections are 0-based, while HCLICKSRVS columns are 1-based.
        HCLICKSRVS(session_, logical + 1);
        refresh();
    });
    // Each change of the current row shows the description of the current record again.
    connect(brw1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showDescription(); });

    auto* band = new QLabel(QStringLiteral("  Описание работы"), this);
    band->setObjectName(QStringLiteral("lblDescr1"));
    band->setFont(boldFont(10));
    band->setAutoFillBackground(true);
    QPalette bandPal = band->palette();
    bandPal.setColor(QPalette::Window, ui::toColor(ctx.ACLR[1]));
    band->setPalette(bandPal);
    band->setGeometry(0, kHeight - kBandHeight - kDescrHeight, kWidth, kBandHeight);

    lblDescr_ = new QLabel(this);
    lblDescr_->setObjectName(QStringLiteral("lblDescr"));
    lblDescr_->setWordWrap(true);
    lblDescr_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescr_->setTextFormat(Qt::PlainText);
    lblDescr_->setGeometry(10, kHeight - kDescrHeight + 4, kWidth - 20, kDescrHeight - 8);

    // The model read the rows when it was made: the current record selected, not read again.
    if (dbf::Table& t = session_.table(); !t.eof()) {
        ui::selectRecord(*brw1_, t.recno());
    }
    showDescription();
    // primaryScreen can be null, and centring is then skipped.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(ui::centredPosition(screen->availableGeometry(), size()));
    }
    brw1_->setFocus();
}

void WinSrvc::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button {
        const char* name;
        const char* caption;
        ui::Image image;
        const char* tip;
        void (WinSrvc::*slot)();
    };
    // A null slot marks the document button, which drops docMenu_ below itself instead of calling
    // a method.
    const Button buttons[] = {
        {"tBar1", "Добавить", ui::Image::DOCADD, "Добавить новое обслуживание", &WinSrvc::add},
        {"tbar2", "Открыть", ui::Image::DOCEDIT, "Редактировать данные обслуживания",
         &WinSrvc::edit},
        {"tbar3", "Удалить", ui::Image::DOCDEL, "Удалить обслуживание из базы", &WinSrvc::remove},
        {"tbar5", "Документ", ui::Image::TEXT, "Документы раздела", nullptr},
    };
    for (const Button& b : buttons) {
        QAction* a = bar->addAction(ui::imageIcon(b.image), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromUtf8(b.tip));
        QWidget* w = bar->widgetForAction(a);
        // widgetForAction can give null; such a button keeps its default size and its menu never
        // opens.
        if (w != nullptr) {
            w->setObjectName(QString::fromLatin1(b.name));
            w->setFixedSize(100, 28);
        }
        if (b.slot != nullptr) {
            // The member pointer is copied into the lambda, since buttons is a local array.
            connect(a, &QAction::triggered, this, [this, slot = b.slot] { (this->*slot)(); });
        } else {
            connect(a, &QAction::triggered, this, [this, w] {
                if (w != nullptr) {
                    ui::SHOWBTNDROPMENU(*w, *docMenu_);
                }
            });
        }
    }
    bar->adjustSize();
    bar->move(0, 0);
}

void WinSrvc::buildDocumentMenu() {
    docMenu_ = new QMenu(this);
    docMenu_->setObjectName(QStringLiteral("mnuDoc"));
    struct Item {
        const char* name;
        const char* text;
        std::filesystem::path (*make)(ServiceSession&);
    };
    // This local add registers a menu item whose trigger passes the report function to document.
    const auto add = [this](const Item& item) {
        QAction* a = docMenu_->addAction(QString::fromUtf8(item.text));
        a->setObjectName(QString::fromLatin1(item.name));
        connect(a, &QAction::triggered, this, [this, make = item.make] { document(make); });
    };
    add({"mnuDocCompDev", "Справка о проводимых работах", REPSERVISCOMPDEV});
    docMenu_->addSeparator();
    add({"mnuDocServis1", "Реестр сервисных работ-1", REPSERVIS1});
    add({"mnuDocServis2", "Реестр сервисных работ-2", REPSERVIS2});
    add({"mnuDocKat", "Реестр работ по категории исполнителя", REPSERVISKAT});
    // Only device windows list the register by equipment type.
    if (session_.kind() == ServiceKind::Devices) {
        add({"mnuDocTypeOb", "Реестр работ по типам оборудования", REPSERVISTYPEOB});
    }
}

void WinSrvc::refresh() {
    // The model reads the rows again before the label, which reads the current record.
    model_->refresh();
    showDescription();
}

void WinSrvc::showDescription() {
    lblDescr_->setText(qs(session_.description()));
}

void WinSrvc::add() {
    // Refresh happens only when a record was written; focus returns to the grid either way.
    if (SRVCEDIT(session_, EditMode::Add)) {
        refresh();
    }
    brw1_->setFocus();
}

void WinSrvc::edit() {
    if (SRVCEDIT(session_, EditMode::Edit)) {
        refresh();
    }
    brw1_->setFocus();
}

void WinSrvc::remove() {
    if (SRVCDEL(session_)) {
        refresh();
    }
    brw1_->setFocus();
}

void WinSrvc::document(std::filesystem::path (*make)(ServiceSession&)) {
    // The returned path is not used here.
    make(session_);
    // A grouped register drops the column sort: the rows follow the record order again.
    refresh();
    brw1_->setFocus();
}

void SERVISECD(Context& ctx, ServiceKind kind) {
    ServiceSession session(ctx, kind);
    WinSrvc window(session, QApplication::activeWindow());
    // exec runs the dialog's own event loop and returns once it closes.
    window.exec();
}

}  // namespace kvq::service
