#pragma once
// The mark column's images of the computer, equipment and program lists.
#include <QPixmap>

namespace kvq::ui {

// "NU16" unmarked, "ST16" marked.
QPixmap markImage(bool marked);

}  // namespace kvq::ui
