// The built-in images of the tool bars, buttons and marks.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <vector>

#include "support/ImageChecks.h"
#include "ui/gui/MarkImage.h"
#include "ui/gui/ResourceImage.h"

namespace kvq::ui {
namespace {

// Each name is built in once, at its size (the main tool bar's 24 x 24, the buttons' and marks'
// 16 x 16), and no two names share a picture.
TEST(BuiltInImages, EveryNameIsAmongTheResourcesWithAPictureOfItsOwn) {
    std::vector<std::pair<Image, QImage>> seen;
    for (Image image : kImages) {
        const QString name = imageName(image);
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(name.isEmpty());
        const QPixmap pixmap = imagePixmap(image);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + name));
        ASSERT_FALSE(pixmap.isNull());
        const int side = name.endsWith(QLatin1String("16")) || name.startsWith("APP_") ? 16 : 24;
        EXPECT_EQ(pixmap.size(), QSize(side, side));
        EXPECT_TRUE(pixmap.hasAlphaChannel());  // on the bar's own colour
        const QImage pixels = test::pixelsOf(pixmap);
        for (const auto& [other, otherPixels] : seen) {
            EXPECT_FALSE(pixels == otherPixels) << "the same as " << imageName(other).toStdString();
        }
        seen.emplace_back(image, pixels);
    }
}

// The lists' mark column shows the marks of those names.
TEST(BuiltInImages, MarksAreTheImagesOfTheirNames) {
    test::expectShowsImage(QIcon(markImage(false)), Image::NU16);
    test::expectShowsImage(QIcon(markImage(true)), Image::ST16);
}

}  // namespace
}  // namespace kvq::ui
