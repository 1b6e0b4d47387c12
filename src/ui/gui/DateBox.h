#pragma once
// A date box "dd.mm.yyyy" in which typed digits overwrite the digit under the cursor and the
// cursor moves on over the dots, so "15122026" typed from the start gives 15.12.2026. While the
// digits typed so far make no date yet (31 over February), the nearest valid date is shown and
// the typed digits are kept until they do.
#include <QDateEdit>
#include <QString>

namespace kvq::ui {

class DateBox : public QDateEdit {
  public:
    explicit DateBox(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void typeDigit(int digit);

    QString digits_;   // ddMMyyyy as typed
    int cursor_ = -1;  // where the last typed digit left the cursor
    QDate shown_;      // the date shown after it
};

}  // namespace kvq::ui
