#include "ui/gui/MarkImage.h"

#include "ui/gui/ResourceImage.h"

namespace kvq::ui {

// Chooses the ST16 image for a marked row, NU16 otherwise.
QPixmap markImage(bool marked) {
    return imagePixmap(marked ? Image::ST16 : Image::NU16);
}

}  // namespace kvq::ui
