/*
 * A frameless modal plan window for one cabinet. It loads the entries and builds one PlanPicture
 * per entry, and TRANSFORMIMG places each picture. Picture-menu items are routed by their prefix
 * to rotate, mirror, resize, move or remove, and each edit updates the entry and redraws its
 * picture. In move mode the named picture follows the pointer until a left click on a picture or
 * on the background. Resize events grow the window to hold every picture. done() saves through
 * SAVEPLANCAB before it closes and keeps the window open if saving fails.
 */
#include "plans/gui/WinCab.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "documents/HtmlPage.h"
#include "plans/PlanReport.h"
#include "plans/PlanSave.h"
#include "plans/gui/Pictograms.h"
#include "plans/gui/PlanPicture.h"
#include "plans/gui/WinAdd.h"
#include "platform/files/AtomicFile.h"
#include "ui/gui/PlainText.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::plans {

namespace {

// The band along the edges that sizes the window, as a sizing border would.
constexpr int kSizingBand = 4;

QString toolTipOf(const PlanEntry& e) {
    // One line each: name, inventory number, person, date, comment.
    return ui::qs(e.name) + "\n" + QStringLiteral("Инв.№ ") + ui::qs(e.inv) + "\n" +
           QStringLiteral("Отв.лицо ") + ui::qs(e.person) + "\n" + QStringLiteral("Дата ввода ") +
           ui::qs(e.date) + "\n" + ui::qs(e.comment);
}

}  // namespace

WinCab::WinCab(Context& ctx, PickerState& picker, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ctx_(ctx),
      picker_(picker),
      cabinet_(currentCabinet(ctx)) {
    setObjectName(QStringLiteral("WinCab"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(ui::lookFont(10));
    setMouseTracking(true);

    acab_ = loadPlanEntries(ctx_, cabinet_.code);
    // abitmap_, pictures_ and acab_ share their indices. TRANSFORMIMG writes abitmap_[i], so this
    // vector is sized before the loop below.
    abitmap_.resize(acab_.size());

    men_ = new ui::ClickLabel(QStringLiteral("≡"), this);
    men_->setObjectName(QStringLiteral("MEN"));
    men_->setGeometry(5, -10, 24, 30);
    QFont glyph = ui::lookFont(24);
    glyph.setBold(true);
    men_->setFont(glyph);
    men_->setAlignment(Qt::AlignCenter);
    men_->setStyleSheet(QStringLiteral("color: black; background: white;"));
    men_->setToolTip(QStringLiteral("Открыть меню"));
    ui::fitToWidth(*men_);
    men_->setCursor(Qt::PointingHandCursor);
    men_->setMouseTracking(true);
    men_->onHover = [this](bool inside) {
        men_->setStyleSheet(inside ? QStringLiteral("color: rgb(0, 0, 255); background: white;")
                                   : QStringLiteral("color: black; background: white;"));
    };
    men_->onClick = [this] { menu_->popup(mapToGlobal(QPoint(20, 30))); };
    // The menu takes the mouse away without a leave event: the glyph follows the pointer again
    // once the menu has gone.
    auto hoverAfterMenu = [this] {
        // Asks the hover handler afresh whether the pointer is over the glyph now that the menu
        // has closed.
        men_->onHover(men_->rect().contains(men_->mapFromGlobal(QCursor::pos())));
    };

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PlanMenu"));
    QAction* mi1 = menu_->addAction(QStringLiteral("Добавить оборудование на схему "));
    mi1->setObjectName(QStringLiteral("MI1"));
    connect(mi1, &QAction::triggered, this, &WinCab::ADDIMGPLAN);
    QAction* mi2 = menu_->addAction(QStringLiteral("Отчет о установленном оборудовании"));
    mi2->setObjectName(QStringLiteral("MI2"));
    connect(mi2, &QAction::triggered, this, &WinCab::CABPLANTOFILE);
    menu_->addSeparator();
    QAction* mi3 = menu_->addAction(QStringLiteral("Закрыть схему расположения"));
    mi3->setObjectName(QStringLiteral("MI3"));
    connect(mi3, &QAction::triggered, this, &QDialog::close);
    connect(menu_, &QMenu::aboutToHide, this, hoverAfterMenu);

    auto* title = new QLabel(QStringLiteral("Схема расположения - ") + ui::qs(cabinet_.name), this);
    title->setObjectName(QStringLiteral("lblCab"));
    title->setTextFormat(Qt::PlainText);
    title->move(40, 5);
    title->setStyleSheet(QStringLiteral("background: white;"));
    title->adjustSize();
    // Kept so that overControl can treat the title as background and snapshot can hide it.
    lblCab_ = title;

    for (size_t i = 0; i < acab_.size(); ++i) {
        auto* picture = new PlanPicture(ui::qs(acab_[i].id), this);
        picture->setToolTip(ui::plainToolTip(toolTipOf(acab_[i])));
        // A left click on any picture ends move mode.
        picture->onLeftClick = [this] { moveName_.clear(); };
        picture->onItem = [this](const QString& item) {
            // The first three characters pick the operation and the rest is the entry's
            // identifier. For example, "M5_17" grows the entry whose id is "17".
            const QStringView prefix = QStringView(item).left(3);
            if (prefix == u"M1_") {
                // Only the identifier is kept; MOVEIMG puts the "M1_" back for entryOf.
                moveName_ = item.mid(3);
            } else if (prefix == u"M2_") {
                ROTATEIMAGE(item);
            } else if (prefix == u"M3_") {
                REFLECTIMAGE(item, Mirror::LeftRight);
            } else if (prefix == u"M4_") {
                REFLECTIMAGE(item, Mirror::TopBottom);
            } else if (prefix == u"M5_") {
                RESIZEIMG(item, Resize::Grow);
            } else if (prefix == u"M6_") {
                RESIZEIMG(item, Resize::Shrink);
            } else if (prefix == u"M7_") {
                DELIMGPLAN(item);
            }
        };
        // The picture is stored before TRANSFORMIMG runs, because TRANSFORMIMG reads pictures_[i].
        pictures_.push_back(picture);
        TRANSFORMIMG(i);
    }

    // The toolkit holds every size within the limits, the stored one included.
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(kMaxWidth, kMaxHeight);
    const Size start = limitedSize(cabinet_.size);
    resize(start.width, start.height);
    // This is provisional; showEvent overwrites it with the size the window has on its first show.
    opened_ = start;
}

WinCab::~WinCab() = default;

// Drops the three-character prefix and returns the first entry with that id.
int WinCab::entryOf(const QString& item) const {
    const std::string id = item.mid(3).toStdString();
    for (size_t i = 0; i < acab_.size(); ++i) {
        if (acab_[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Unplaced entries keep their picture control but at zero size. Placed ones are rebuilt from the
// pictogram on every change, so repeated turns and mirrors never degrade the image.
void WinCab::TRANSFORMIMG(size_t i) {
    const PlanEntry& e = acab_[i];
    PlanPicture* picture = pictures_[i];
    if (!e.placed()) {
        picture->setGeometry(e.col, e.row, 0, 0);
        return;
    }
    abitmap_[i] = rebuiltPicture(e.pict, e.side, e.orientation());
    picture->setPixmap(QPixmap::fromImage(abitmap_[i]));
    picture->setGeometry(e.col, e.row, e.side, e.side);
    picture->update();
}

void WinCab::ROTATEIMAGE(const QString& item) {
    const int i = entryOf(item);
    // Rotating, mirroring and resizing are ignored for entries that are not on the plan.
    if (i < 0 || !acab_[i].placed()) {
        return;
    }
    acab_[i].setOrientation(turned(acab_[i].orientation()));
    acab_[i].changed = true;
    TRANSFORMIMG(i);
}

void WinCab::REFLECTIMAGE(const QString& item, Mirror how) {
    const int i = entryOf(item);
    if (i < 0 || !acab_[i].placed()) {
        return;
    }
    acab_[i].setOrientation(mirrored(acab_[i].orientation(), how));
    acab_[i].changed = true;
    TRANSFORMIMG(i);
}

void WinCab::RESIZEIMG(const QString& item, Resize how) {
    const int i = entryOf(item);
    if (i < 0 || !acab_[i].placed()) {
        return;
    }
    PlanEntry& e = acab_[i];
    const auto side = resizedSide(e.side, how);
    // resizedSide gives nothing when the side cannot change that way; the entry is then left as it
    // was.
    if (!side) {
        return;
    }
    // Position is {row, col}, that is y before x. The window size is passed so the larger picture
    // stays inside the plan.
    const Position p = clampResize({e.row, e.col}, *side, width(), height());
    e.row = p.row;
    e.col = p.col;
    e.side = *side;
    e.changed = true;
    TRANSFORMIMG(i);
}

void WinCab::DELIMGPLAN(const QString& item) {
    const int i = entryOf(item);
    // Move mode ends even if the user then declines the removal.
    moveName_.clear();
    if (i < 0) {
        return;
    }
    if (!ctx_.dialogs->yesNo(ctx_.CNAMEAPP, "Убрать " + acab_[i].name + " из схемы")) {
        return;
    }
    // Zero height hides the picture until removeFromPlan's result is drawn again by TRANSFORMIMG.
    pictures_[i]->resize(pictures_[i]->width(), 0);
    pictures_[i]->update();
    removeFromPlan(acab_[i]);
}

// WinAdd runs modally; a pictogram is actually placed only through WinSI calling SETPICT.
void WinCab::ADDIMGPLAN() {
    if (acab_.empty()) {
        ctx_.dialogs->stop(ctx_.CNAMEAPP, "Отсутствует оборудование в кабинете.");
        return;
    }
    WinAdd list(ctx_, *this);
    list.exec();
}

void WinCab::SETPICT(const std::string& id, int pictogram) {
    for (size_t i = 0; i < acab_.size(); ++i) {
        if (acab_[i].id == id) {
            // The picker's placement is shared by reference, and it is advanced after each use so
            // that the next added picture lands at the next default spot. An unknown id changes
            // nothing.
            place(acab_[i], pictogram, picker_.placement, {width(), height()});
            picker_.placement = nextPlacement(picker_.placement);
            TRANSFORMIMG(i);
            return;
        }
    }
}

void WinCab::MOVEIMG(QPoint cursor) {
    if (moveName_.isEmpty()) {
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    const int i = entryOf(QStringLiteral("M1_") + moveName_);
    if (i < 0) {
        return;
    }
    PlanPicture* picture = pictures_[i];
    // The picture's current height is its side, so a move keeps its size.
    const int s = picture->height();
    // The corner goes 20 pixels above and left of the cursor.
    const Position p = clampMove({cursor.y() - 20, cursor.x() - 20}, s, width(), height());
    picture->setGeometry(p.col, p.row, s, s);
    picture->update();
    acab_[i].row = p.row;
    acab_[i].col = p.col;
    acab_[i].changed = true;
}

QImage WinCab::snapshot() {
    // Glyph and title are hidden only for the grab, so the saved picture shows the plan alone.
    men_->hide();
    lblCab_->hide();
    QImage image = grab().toImage().convertToFormat(QImage::Format_RGB32);
    men_->show();
    lblCab_->show();
    {
        QPainter painter(&image);
        painter.setFont(ui::lookFont(9));
        painter.setPen(Qt::black);
        painter.setBackgroundMode(Qt::TransparentMode);
        const std::vector<size_t> shown = shownPictures(acab_);
        // Labels are numbered from 1 in the order shownPictures returns, and pictureLabel receives
        // that number.
        for (size_t n = 1; n <= shown.size(); ++n) {
            const PlanEntry& e = acab_[shown[n - 1]];
            // The label box sits just below the picture. For side 64 at column 100, row 50 it
            // spans x 100, y 114, 72 × 10, and the clip cuts longer text.
            const QRect box(e.col, e.row + e.side, e.side / 2 + 40, 10);
            painter.setClipRect(box);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             ui::qs(pictureLabel(n, e)));
        }
    }
    // Crops the same inset from each of the four sides.
    return image.copy(kSnapshotInset, kSnapshotInset, width() - 2 * kSnapshotInset,
                      height() - 2 * kSnapshotInset);
}

void WinCab::CABPLANTOFILE() {
    const std::string base = planFileBase(cabinet_);
    const std::filesystem::path png = ctx_.PATHCAB / (base + ".png");
    // The PNG is encoded into memory first, so the file is written in one atomic step.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool saved =
        snapshot().save(&buffer, "PNG") &&
        files::writeFileAtomically(png, std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!saved) {
        ctx_.dialogs->stop(ctx_.CNAMEAPP, "Не удалось сохранить рисунок схемы " + png.string());
        return;
    }
    // The page is written only after the picture is saved, and it names the image by its relative
    // file name.
    const std::string page =
        cabinetPlanPage(cabinet_.name, base + ".png", pageImageWidth(width()), acab_);
    documents::writePageFile(ctx_, ctx_.PATHCAB / (base + ".html"), page);
}

void WinCab::RESIZECAB() {
    // resize() below raises resizeEvent again; the flag stops that nested call.
    if (resizing_) {
        return;
    }
    resizing_ = true;
    std::vector<Extent> extents;
    for (const PlanEntry& e : acab_) {
        extents.push_back(e.extent());
    }
    const Size outer{width(), height()};
    const Size grown = grownSize(outer, extents);
    if (isVisible()) {
        if (const QScreen* s = screen()) {
            const Position at{y(), x()};
            const Position kept =
                keptOnScreen(at, grown, s->geometry().width(), s->availableGeometry().bottom() + 1);
            if (kept != at) {
                move(kept.col, kept.row);
            }
        }
    }
    if (grown != outer) {
        resize(grown.width, grown.height);
    }
    resizing_ = false;
}

void WinCab::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    RESIZECAB();
}

void WinCab::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // Recorded once, at the first show, after the stored size has been limited and grown.
        opened_ = {width(), height()};
    }
}

void WinCab::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // The sizing band is drawn as the window's edge: without a frame the white plan would not
    // stand apart from the white picker behind it.
    QPainter painter(this);
    const QColor edge = ui::toColor(ctx_.ACLR[2]);
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, kSizingBand, edge);
    painter.fillRect(0, h - kSizingBand, w, kSizingBand, edge);
    painter.fillRect(0, 0, kSizingBand, h, edge);
    painter.fillRect(w - kSizingBand, 0, kSizingBand, h, edge);
}

bool WinCab::overControl(QPoint p) const {
    // Any child except the title counts as a control, so a press on the title drags the window
    // like the background does.
    QWidget* child = childAt(p);
    return child != nullptr && child != lblCab_;
}

void WinCab::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || overControl(e->position().toPoint())) {
        return;
    }
    const QPoint p = e->position().toPoint();
    // A press in a corner sets two edges; for example, x < 4 and y < 4 resize from the top-left.
    Qt::Edges edges;
    if (p.x() < kSizingBand) {
        edges |= Qt::LeftEdge;
    }
    if (p.x() >= width() - kSizingBand) {
        edges |= Qt::RightEdge;
    }
    if (p.y() < kSizingBand) {
        edges |= Qt::TopEdge;
    }
    if (p.y() >= height() - kSizingBand) {
        edges |= Qt::BottomEdge;
    }
    // If the platform cannot start a system resize, the press falls through to moving the window.
    if (edges && windowHandle() && windowHandle()->startSystemResize(edges)) {
        return;
    }
    // A press on the background ends move mode before the window is dragged.
    moveName_.clear();
    ui::MOVEACTIVEWINDOW(this);
}

void WinCab::mouseMoveEvent(QMouseEvent* e) {
    // Only the left button held alone stops the picture from following; the background press drags
    // the window then.
    if (e->buttons() == Qt::LeftButton || overControl(e->position().toPoint())) {
        return;
    }
    MOVEIMG(e->position().toPoint());
}

void WinCab::done(int r) {
    if (!saved_) {
        // Passing the size as opened lets SAVEPLANCAB compare it with the current size.
        Cabinet asOpened = cabinet_;
        asOpened.size = opened_;
        // A plan that could not be written stays on the screen as it is: the user can make
        // room and close it again, or close it without keeping the placement.
        if (!SAVEPLANCAB(ctx_, asOpened, {width(), height()}, acab_)) {
            return;
        }
        // saved_ stops a second close from saving twice.
        saved_ = true;
    }
    QDialog::done(r);
}

// exec blocks until the plan closes, and the dialog lives on this stack frame.
void COMPCAB(Context& ctx, PickerState& picker, QWidget* parent) {
    WinCab plan(ctx, picker, parent);
    ui::centreOnScreen(plan);
    plan.exec();
}

}  // namespace kvq::plans
