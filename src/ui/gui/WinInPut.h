#pragma once
// INPUTREC: the record-input dialog WinInPut, one row per value with a control chosen by the
// value's type and format item.
#include <QDialog>
#include <QString>
#include <vector>

#include "core/Dialogs.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

// An xBase picture such as "999-AA" as a Qt input mask (every place optional). Pictures that
// start with a function ("@...") use only their template part after the first blank.
QString pictureToMask(const QString& picture);

class WinInPut : public QDialog {
  public:
    // dialogs shows the refusal of a check (MSGMY).
    WinInPut(const InputRecordRequest& request, const Aclr& aclr, Dialogs& dialogs,
             QWidget* parent = nullptr);
    ~WinInPut() override;
    // Shows the dialog modally. Only the OK button gives values; every other way of closing it
    // gives the cancel result.
    InputRecordResult run();

    // INPUTRECOK: collects the values, runs the checks, closes the dialog when none refused.
    void INPUTRECOK();

  private:
    struct Row;
    std::vector<InputValue> collect() const;
    void buildRow(std::size_t i, int& row);

    const InputRecordRequest& request_;
    Aclr aclr_;
    Dialogs& dialogs_;
    double factor_;
    int width_;
    std::vector<Row> rows_;
    InputRecordResult result_;
};

}  // namespace kvq::ui
