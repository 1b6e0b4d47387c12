#pragma once
// The mark column's images of the computer and equipment lists.
#include <QPixmap>

namespace kvq::ui {

// The 16 x 16 mark images: "NU16" unmarked (empty), "ST16" marked (a star).
QPixmap markImage(bool marked);

}  // namespace kvq::ui
