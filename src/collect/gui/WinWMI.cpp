/*
 * Runs one reading of this computer into a card inside a modal, frameless window and reports how
 * the reading ended. read() calls ReadingOnce::run with a step callback that moves the bar, emits
 * stepStarted and pumps events. Once cancel() has set its flag, the callback throws
 * ReadingCancelled, which unwinds the reading. Any other exception is kept in failure_. cancelled_
 * and finished_ decide whether read, cancel and a close still act. READCOMP runs the window and
 * rethrows a kept failure after exec returns.
 */
#include "collect/gui/WinWMI.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ui/gui/QtText.h"
#include "ui/gui/ResourceImage.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::collect {

namespace {

using ui::qs;

// Thrown from the progress step to leave a reading the user cancelled.
struct ReadingCancelled {};

// Creates a child label at a fixed position; the window uses no layout, so every widget gets
// absolute geometry.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font,
              const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setGeometry(geometry);
    return l;
}

void setTextColour(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

}  // namespace

// The frame is drawn after the build step because it takes its size from height() and width(),
// which each build step sets first.
WinWMI::WinWMI(Context& ctx, CardState& card, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx), card_(card) {
    setObjectName("WinWMI");
    setModal(true);
    if (ctx_.APPTYPE == AppType::Portable) {
        buildPortable();
    } else {
        buildWorkstation();
        // Only the workstation window starts reading by itself, from showEvent.
        startOnShow_ = true;
    }
    const ui::FramePair frame{ui::toColor(ctx_.ACLR[2]), ui::toColor(ctx_.ACLR[2])};
    ui::LBLBOX(*this, "lblB", 0, 0, height() - 2, width() - 2, 2, frame);
}

void WinWMI::buildWorkstation() {
    setFixedSize(300, 90);
    setFont(ui::lookFont(10));
    auto* image = new QLabel(this);
    image->setObjectName("image1");
    image->setPixmap(ui::imagePixmap(ui::Image::FIND));
    image->setGeometry(12, 12, 32, 32);
    label(this, "lbl1", qs(ctx_.CNAMEAPP) + " - Считывание данных...", font(),
          QRect(48, 18, width() - 52, 20));
    bar_ = new QProgressBar(this);
    bar_->setObjectName("pgsWMI");
    bar_->setGeometry(10, 56, width() - 20, 20);
    // The range 0 to 16 covers the step values the reading reports, 1 to 16.
    bar_->setRange(0, 16);
    bar_->setValue(1);
    bar_->setTextVisible(false);
}

void WinWMI::buildPortable() {
    ui::setWindowLook(*this, 400, 250, ui::toColor(ctx_.ACLR[0]), 0);
    const QColor dark(32, 32, 32);

    auto* image = new QLabel(this);
    image->setObjectName("img1");
    image->setGeometry(16, 16, 87, 87);
    image->setScaledContents(true);
    image->setPixmap(ui::resourcePixmap("LOGO"));

    setTextColour(label(this, "Tit1", "Kestrova-VQ", ui::lookFont(24, false, ui::Face::Times),
                        QRect(116, 24, 220, 40)),
                  dark);
    auto* version =
        label(this, "LblVer", "Версия " + qs(ctx_.CVER), ui::lookFont(10, false, ui::Face::Times),
              QRect(width() - 110, 8, 100, 18));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(label(this, "Lbl1", "Считывание данных компьютера", ui::lookFont(12),
                        QRect(112, 70, 284, 24)),
                  dark);
    QFont bold = ui::lookFont(11);
    bold.setBold(true);
    auto* computer = label(this, "lbl2", "Компьютер - " + qs(ctx_.COMPNAME), bold,
                           QRect(30, 120, width() - 60, 22));
    computer->setAlignment(Qt::AlignCenter);

    auto* save = new QPushButton(ui::imageIcon(ui::Image::OK16), "Продолжить", this);
    save->setObjectName("ButSave");
    save->setGeometry(width() / 2 - 130, 158, 125, 30);
    connect(save, &QPushButton::clicked, this, [this] { read(); });
    auto* close = new QPushButton(ui::imageIcon(ui::Image::NO16), "Отмена", this);
    close->setObjectName("ButClose");
    close->setGeometry(width() / 2 + 5, 158, 125, 30);
    connect(close, &QPushButton::clicked, this, [this] { cancel(); });

    bar_ = new QProgressBar(this);
    bar_->setObjectName("pgsWMI");
    bar_->setGeometry(30, 206, width() - 60, 18);
    bar_->setRange(0, 16);
    bar_->setValue(0);
    bar_->setTextVisible(false);
}

// Returns false without reading after an end or a cancel. It also returns false when once_ refuses
// because a reading is already on the stack, as happens when a pumped click on the continue button
// calls read() again. A failure still closes the window, as Rejected, so READCOMP can rethrow it.
bool WinWMI::read() {
    if (cancelled_ || finished_) {
        return false;
    }
    bool ran = false;
    try {
        ran = once_.run(ctx_, card_, ctx_.COMPNAME, [this](int value) {
            bar_->setValue(value);
            emit stepStarted(value);
            QCoreApplication::processEvents();
            // cancel() can only run inside the processEvents above, so this check sees it before
            // the next step starts.
            if (cancelled_) {
                throw ReadingCancelled{};
            }
        });
    } catch (const ReadingCancelled&) {
        return true;  // cancel() closed the window already
    } catch (...) {
        failure_ = std::current_exception();
        ran = true;
    }
    if (ran) {
        finished_ = true;
        done(failure_ ? QDialog::Rejected : QDialog::Accepted);
    }
    return ran;
}

// The flag is set before done() so that the step callback, on its next call, throws and leaves the
// reading.
void WinWMI::cancel() {
    if (finished_) {
        return;
    }
    cancelled_ = true;
    done(QDialog::Rejected);
}

void WinWMI::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // started_ keeps a second show from starting the reading again. The zero timer runs read()
    // from the event loop of exec, after the window has been shown, rather than inside this
    // handler.
    if (startOnShow_ && !started_) {
        started_ = true;
        QTimer::singleShot(0, this, [this] { read(); });
    }
}

void WinWMI::closeEvent(QCloseEvent* event) {
    // Only the end of the reading and "Отмена" close the window.
    if (finished_ || cancelled_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void WinWMI::reject() {}

// ASOFT is emptied before the window opens, whichever way the reading then ends. The failure is
// rethrown only after exec has returned and the window has closed.
bool READCOMP(Context& ctx, CardState& card, QWidget* parent) {
    card.ASOFT.clear();
    WinWMI window(ctx, card, parent);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        window.move(ui::centredPosition(screen->availableGeometry(), window.size()));
    }
    window.exec();
    if (window.failure()) {
        std::rethrow_exception(window.failure());
    }
    return !window.cancelled();
}

}  // namespace kvq::collect
