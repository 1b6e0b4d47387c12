#pragma once
// Typing into a masked box such as "00.00.0000" overwrites the character under the cursor and
// steps over the mask's separators, as a user expects of a date box: "15122026" typed from the
// start gives 15.12.2026 whatever the box held. (A masked line edit on its own takes a typed
// character only where a blank was left.)
#include <QObject>

class QLineEdit;

namespace kvq::ui {

class MaskOverwrite : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Installs the rule on the box (the filter is owned by it).
    static void install(QLineEdit* box);
};

}  // namespace kvq::ui
