#pragma once
// A date box "dd.mm.yyyy" in which typed digits overwrite the digit under the cursor and the
// cursor moves on over the dots, so "15122026" typed from the start gives 15.12.2026. A typed
// dot steps over the dot, as in the masked boxes ("10.02.2026"); after a single digit it takes
// that digit as the whole day or month ("1.3.2026"). Backspace steps back over the last digit.
// While the digits typed so far make no date yet (31 over February), the box holds the nearest
// valid date but shows the digits as typed, until they make one; never a date not typed.
#include <QDateEdit>
#include <QString>
#include <optional>

namespace kvq::ui {

class DateBox : public QDateEdit {
  public:
    explicit DateBox(QWidget* parent = nullptr);

    // False while the digits typed make no date (31.02, month 13, a day alone typed into the
    // empty box): what is shown then is not what the user typed.
    bool holdsTypedDate() const;

  protected:
    QString textFromDateTime(const QDateTime& value) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab leaves the box, as it leaves every control; it does not walk day, month and year.
    bool focusNextPrevChild(bool next) override;

  private:
    // The digit index the cursor stands before, after taking up the typing state.
    int startTyping();
    // Shows the nearest date to the typed digits and leaves the cursor before digit `next`.
    void show(int next);
    void typeDigit(int digit);
    void typeDot();
    void stepBack();
    bool isEmpty() const;
    // The typed digits when they fill every place and make no date.
    std::optional<QString> typedNoDate() const;

    QString digits_;          // ddMMyyyy as typed
    int cursor_ = -1;         // where the last typed key left the cursor
    QDate shown_;             // the date shown after it
    bool fromEmpty_ = false;  // the typing began in the empty box
    unsigned typed_ = 0;      // the digit places typed since then (bit per place)
};

}  // namespace kvq::ui
