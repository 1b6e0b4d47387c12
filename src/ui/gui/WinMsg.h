#pragma once
// MSGMY: the program's own message box WinMsg, in the program's colours, sized to its text.
#include <QDialog>
#include <QStringList>

#include "core/Dialogs.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

// The lines of a message: split at CR or LF, runs of them one break, empty lines dropped.
QStringList messageLines(const QString& text);

class WinMsg : public QDialog {
  public:
    WinMsg(const MessageBoxRequest& request, const Aclr& aclr, QWidget* parent = nullptr);
    // Shows the box modally: 1 when the first of two buttons closed it, 2 otherwise.
    int run();

  private:
    int result_ = 2;
};

}  // namespace kvq::ui
