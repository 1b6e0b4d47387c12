#pragma once
// The thirty built-in pictograms and the pictures rebuilt from them: scaled to a side, turned
// clockwise, then mirrored.
#include <QImage>

#include "plans/Placement.h"

namespace kvq::plans {

// PICT<number> as built in (64 × 64); a null image outside 1..30.
QImage pictogram(int number);

// A picture scaled to side × side, stretched, smoothed.
QImage scaledPicture(const QImage& image, int side);

// A square picture turned by a quarter turn clockwise, pixel for pixel.
QImage turnedClockwise(const QImage& image);

// TRANSFORMIMG's picture: the pictogram scaled to the side, turned, then mirrored; a null image
// for a name that is not one of the thirty.
QImage rebuiltPicture(const std::string& pict, int side, Orientation orientation);

}  // namespace kvq::plans
