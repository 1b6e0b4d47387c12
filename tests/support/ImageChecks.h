#pragma once
// What the tool bar and button images of the windows must show: each control the image of its
// name, pixel for pixel as the built-in image of that name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "ui/gui/ResourceImage.h"

namespace kvq::test {

struct ShownImage {
    const char* window;
    const char* control;
    ui::Image image;
};

inline constexpr ShownImage kShownImages[] = {
    {"MainWin", "Tbar1", ui::Image::COMP},      {"MainWin", "Tbar2", ui::Image::FIND},
    {"MainWin", "tbar3", ui::Image::COMPB},     {"MainWin", "tbar4", ui::Image::DEL},
    {"MainWin", "tbar5", ui::Image::COPY},      {"MainWin", "tbar6", ui::Image::FILT},
    {"WinDev", "tBar1", ui::Image::DOCADD},     {"WinDev", "tbar2", ui::Image::DOCEDIT},
    {"WinDev", "tbar3", ui::Image::DOCDEL},     {"WinDev", "tbar4", ui::Image::FILT},
    {"WinDev", "tbar5", ui::Image::TEXT},       {"WinSrvc", "tBar1", ui::Image::DOCADD},
    {"WinSrvc", "tbar2", ui::Image::DOCEDIT},   {"WinSrvc", "tbar3", ui::Image::DOCDEL},
    {"WinSrvc", "tbar5", ui::Image::TEXT},      {"WinKart", "ButScan", ui::Image::APP_S},
    {"WinKart", "ButDok", ui::Image::DOC16},    {"WinKart", "ButSave", ui::Image::SAVE16},
    {"WinKart", "ButClose", ui::Image::EXIT16}, {"WinScan", "ButScan", ui::Image::APP_S},
    {"WinScan", "ButSave", ui::Image::APP_D},   {"WinWMI", "image1", ui::Image::FIND},
    {"WinWMI", "ButSave", ui::Image::OK16},     {"WinWMI", "ButClose", ui::Image::NO16},
};

inline QImage pixelsOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The icon, drawn at the built-in image's own size, is that image.
inline void expectShowsImage(const QIcon& icon, ui::Image image) {
    const QPixmap expected = ui::imagePixmap(image);
    ASSERT_FALSE(expected.isNull()) << ui::imageName(image).toStdString() << " is not built in";
    EXPECT_TRUE(pixelsOf(icon.pixmap(expected.size())) == pixelsOf(expected))
        << "not the image " << ui::imageName(image).toStdString();
}

// Every control of the table that this window shows has its image; the number checked.
inline int expectImagesOf(QWidget& window) {
    int checked = 0;
    for (const ShownImage& s : kShownImages) {
        if (window.objectName() != QLatin1String(s.window)) {
            continue;
        }
        SCOPED_TRACE(std::string(s.window) + "." + s.control);
        QWidget* control = window.findChild<QWidget*>(QLatin1String(s.control));
        if (control == nullptr) {
            continue;  // not in this mode of the window
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            expectShowsImage(button->icon(), s.image);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            expectShowsImage(QIcon(label->pixmap()), s.image);
        } else {
            ADD_FAILURE() << "neither a button nor a picture";
        }
        ++checked;
    }
    return checked;
}

}  // namespace kvq::test
