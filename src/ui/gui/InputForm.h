#pragma once
// The generic input window: a modal form of labelled fields (text box, date picker, choice
// list, check box) with two buttons, centred on the screen.
#include <QDialog>
#include <vector>

#include "core/Dialogs.h"

namespace kvq::ui {

class InputForm : public QDialog {
  public:
    // `dialogs` shows the refusal of a date that the digits typed do not make.
    InputForm(const FormRequest& request, Dialogs& dialogs, QWidget* parent = nullptr);
    // The values in field order, or nothing when the second button or the close box ended it.
    FormResult run();

  private:
    void accept() override;

    const FormRequest& request_;
    Dialogs& dialogs_;
    std::vector<QWidget*> controls_;
};

}  // namespace kvq::ui
