#pragma once
// The program's built-in images by resource name, with the desktop style's image of the same
// meaning in their place when one is not built in, so that no button is left without its image.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStyle>

namespace kvq::ui {

// The built-in image alone: null when it is not built in, for a caller that draws its own.
QIcon resourceIcon(const QString& name);
QPixmap resourcePixmap(const QString& name);

QIcon resourceIcon(const QString& name, QStyle::StandardPixmap fallback);
QPixmap resourcePixmap(const QString& name, QStyle::StandardPixmap fallback, int size);

// An icon drawn at exactly size x size, whatever sizes the theme offers, so that the images of a
// row of buttons stand alike.
QIcon iconOfSize(const QIcon& icon, int size);

}  // namespace kvq::ui
