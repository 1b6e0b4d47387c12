#include "plans/gui/Pictograms.h"

#include <QString>

// Q_INIT_RESOURCE must be used outside any namespace; kvq_gui is a static library.
static void initPlanResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(plans);
        return true;
    }();
    (void)done;
}

namespace kvq::plans {

QImage pictogram(int number) {
    if (number < 1 || number > kPictogramCount) {
        return {};
    }
    initPlanResources();
    return QImage(QStringLiteral(":/PICT%1").arg(number)).convertToFormat(QImage::Format_RGB32);
}

QImage scaledPicture(const QImage& image, int side) {
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage turnedClockwise(const QImage& image) {
    // A quarter turn of a square leaves nothing uncovered; done by hand so that it is exact.
    const int n = image.width();
    QImage out(image.height(), n, image.format());
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            // (x, y) goes to (height - 1 - y, x).
            reinterpret_cast<QRgb*>(out.scanLine(x))[image.height() - 1 - y] = src[x];
        }
    }
    return out;
}

QImage rebuiltPicture(const std::string& pict, int side, Orientation o) {
    const auto number = pictogramNumber(pict);
    if (!number) {
        return {};
    }
    QImage picture = scaledPicture(pictogram(*number), side);
    for (int r = 0; r < o.rotation; r += 90) {
        picture = turnedClockwise(picture);
    }
    if (o.leftRight || o.topBottom) {
        picture = picture.mirrored(o.leftRight, o.topBottom);
    }
    return picture;
}

}  // namespace kvq::plans
