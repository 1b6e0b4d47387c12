#pragma once
// Values from the tables and lists shown as they are written: a name such as "A&B <i>PC</i>" is
// not taken for markup by a tooltip, which reads any text that looks like markup as rich text.
#include <QString>

namespace kvq::ui {

// The tooltip text that shows `text` as it is, each of its lines on a line of its own.
QString plainToolTip(const QString& text);

}  // namespace kvq::ui
