#pragma once
// INPUTREC: the record-input dialog WinInPut, one row per value with a control chosen by the
// value's type and format item.
#include <QDialog>
#include <QRect>
#include <QString>
#include <vector>

#include "core/Dialogs.h"
#include "ui/gui/WindowFrame.h"

class QLineEdit;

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
    struct Slot;
    std::vector<InputValue> collect() const;
    // One row of the dialog: the label, then the control of its kind of value.
    void buildRow(std::size_t i, int& row);
    void buildHeading(const InputRow& in, const QString& name, const QString& labelName, Row& r,
                      int& row);
    void buildCheckRow(bool value, Row& r, Slot& slot, int row);
    void buildDateRow(const dbf::Date& date, const QString& name, Row& r, Slot& slot, int row);
    void buildNumberRow(const InputRow& in, double value, Row& r, Slot& slot, int row);
    void buildTextRow(std::size_t i, const std::string& value, const QString& name, Row& r,
                      Slot& slot, int row);
    void buildMultiLineRow(const std::string& value, int maxChars, Row& r, Slot& slot, int row);
    void buildActionRow(std::size_t i, const std::string& value, const QString& name, Row& r,
                        Slot& slot, int row);
    // Sizes of the 330-pixel layout scaled to the dialog, and the three places of a control.
    int scaled(double v) const;
    QRect beside(int row) const;
    QRect narrow(int row) const;
    QRect below(int row) const;
    QLineEdit* lineEdit(const std::string& initial);

    const InputRecordRequest& request_;
    Aclr aclr_;
    Dialogs& dialogs_;
    double factor_;
    int width_;
    std::vector<Row> rows_;
    InputRecordResult result_;
};

}  // namespace kvq::ui
