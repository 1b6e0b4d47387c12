/*
 * A modal chooser that shows the pictograms in a 6 × 5 grid. Clicking one stores its number in
 * chosen_ and shows it in the preview. "Принять" passes the number to the plan's SETPICT and
 * closes the chooser, and "Отмена" closes it without touching the plan.
 */
#include "plans/gui/WinSI.h"

#include <QPushButton>

#include "plans/gui/Pictograms.h"
#include "plans/gui/WinCab.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::plans {

namespace {
// Six columns by five rows give thirty labels, numbered row by row. Row 55 runs from 1 at column
// 55 to 6 at column 330, and the next row starts with 7.
constexpr int kColumns[] = {55, 110, 165, 220, 275, 330};
constexpr int kRows[] = {55, 110, 165, 220, 275};
// The side in pixels of each shown pictogram and of the preview.
constexpr int kShown = 48;
}  // namespace

WinSI::WinSI(Context& ctx, WinCab& plan, std::string id, QWidget* parent)
    : QDialog(parent), plan_(plan), id_(std::move(id)) {
    setObjectName(QStringLiteral("WinSI"));
    setWindowTitle(QString());
    setModal(true);
    ui::setWindowLook(*this, 450, 465, ui::toColor(ctx.ACLR[0]));

    auto* label = new QLabel(QStringLiteral("Выбор изображения для оборудования"), this);
    label->setObjectName(QStringLiteral("lblSI"));
    label->move(10, 10);
    label->adjustSize();

    int number = 1;
    for (int row : kRows) {
        for (int col : kColumns) {
            auto* pict = new ui::ClickLabel(this);
            pict->setObjectName(QStringLiteral("Pict%1").arg(number));
            pict->setGeometry(col, row, kShown, kShown);
            pict->setPixmap(QPixmap::fromImage(scaledPicture(pictogram(number), kShown)));
            pict->setCursor(Qt::PointingHandCursor);
            // number is captured by value before the increment, so each label keeps its own
            // pictogram.
            pict->onClick = [this, number] { choose(number); };
            ++number;
        }
    }

    const QColor frame = ui::toColor(ctx.ACLR[2]);
    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("lblLine"));
    line->setGeometry(5, 355, width() - 10, 1);
    line->setAutoFillBackground(true);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::Window, frame);
    line->setPalette(linePal);

    ui::LBLBOX(*this, QStringLiteral("LBox"), 375 - 5, 15, 375 + 52, 70, 2, {frame, frame});
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("PictSel"));
    preview_->setGeometry(20, 375, kShown, kShown);

    auto* ok = new QPushButton(QStringLiteral("Принять"), this);
    ok->setObjectName(QStringLiteral("ButOk"));
    ok->setGeometry(200, 405, 100, 25);
    // Neither button becomes the default button when it takes focus.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &WinSI::accept);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("ButExit"));
    cancel->setGeometry(310, 405, 100, 25);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::centreOnScreen(*this);
}

void WinSI::choose(int number) {
    chosen_ = number;
    preview_->setPixmap(QPixmap::fromImage(scaledPicture(pictogram(number), kShown)));
}

// Being an override, this intercepts every accept, not only the button's.
void WinSI::accept() {
    // Nothing chosen yet: the button does nothing.
    if (chosen_ == 0) {
        return;
    }
    // The plan gets the picture before this dialog closes, so it is in place when the chooser's
    // exec returns.
    plan_.SETPICT(id_, chosen_);
    QDialog::accept();
}

}  // namespace kvq::plans
