#pragma once
// WinSI: the thirty pictograms to choose from, the preview of the chosen one, "Принять" and
// "Отмена".
#include <QDialog>
#include <string>

#include "core/Context.h"

class QLabel;

namespace kvq::plans {

class WinCab;

class WinSI : public QDialog {
    Q_OBJECT
  public:
    WinSI(Context& ctx, WinCab& plan, std::string id, QWidget* parent);
    // The pictogram in the preview, 0 while none.
    int chosen() const { return chosen_; }

  private:
    void choose(int number);
    void accept() override;

    WinCab& plan_;
    std::string id_;
    QLabel* preview_ = nullptr;
    int chosen_ = 0;
};

}  // namespace kvq::plans
