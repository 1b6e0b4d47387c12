#pragma once
// WinWMI: the small modal window in which this computer is read into the card. In the
// workstation mode it reads as soon as it is shown; in the portable mode it waits for
// "Продолжить", and "Отмена" ends the program.
#include <QDialog>
#include <exception>

#include "collect/WmiReading.h"
#include "core/Context.h"

class QProgressBar;
class QPushButton;

namespace kvq::collect {

class WinWMI : public QDialog {
    Q_OBJECT

  public:
    // The reading fills `card`.
    WinWMI(Context& ctx, CardState& card, QWidget* parent = nullptr);

    // The reading (the workstation's start, "Продолжить"); closes the window at its end. False
    // when a reading runs already.
    bool read();
    // "Отмена" of the portable mode: closes the window at once, also during a reading.
    void cancel();

    bool cancelled() const { return cancelled_; }
    // The failure that ended the reading, if any.
    std::exception_ptr failure() const { return failure_; }

  signals:
    // The bar shows the value of the step about to run.
    void stepStarted(int value);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape does not end the window

  private:
    void buildWorkstation();
    void buildPortable();

    Context& ctx_;
    CardState& card_;
    ReadingOnce once_;
    QProgressBar* bar_ = nullptr;
    bool startOnShow_ = false;
    bool started_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    std::exception_ptr failure_;
};

// READCOMP: empties the card's ASOFT, shows WinWMI for the run mode in APPTYPE centred and modal,
// and returns when it is closed. Returns false when the user chose "Отмена" in the portable mode:
// the caller then ends the program (nothing has been written). A failure of the query layer is
// rethrown after the window closed, for the global error handler.
bool READCOMP(Context& ctx, CardState& card, QWidget* parent = nullptr);

}  // namespace kvq::collect
