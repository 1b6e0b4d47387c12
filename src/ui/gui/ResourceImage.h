#pragma once
// The program's built-in images. The tool bar, button and mark images go by their names below:
// one image per name, the same wherever a window shows it.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>

namespace kvq::ui {

enum class Image {
    COMP,     // open the card of a computer
    FIND,     // read this computer
    COMPB,    // put a read computer into the register
    DEL,      // delete a computer
    COPY,     // copy a computer
    FILT,     // filter
    DOCADD,   // add a record
    DOCEDIT,  // edit a record
    DOCDEL,   // delete a record
    TEXT,     // the documents of a window
    APP_S,    // search for programs
    APP_D,    // put found programs in
    DOC16,    // the card document
    SAVE16,   // save
    EXIT16,   // close
    OK16,     // go on
    NO16,     // cancel
    NU16,     // mark not set
    ST16,     // mark set
};

inline constexpr std::array kImages = {Image::COMP,   Image::FIND,   Image::COMPB,  Image::DEL,
                                       Image::COPY,   Image::FILT,   Image::DOCADD, Image::DOCEDIT,
                                       Image::DOCDEL, Image::TEXT,   Image::APP_S,  Image::APP_D,
                                       Image::DOC16,  Image::SAVE16, Image::EXIT16, Image::OK16,
                                       Image::NO16,   Image::NU16,   Image::ST16};

// The name of the image in the resources; its icon and pixmap are taken by that name.
QString imageName(Image image);
QIcon imageIcon(Image image);
QPixmap imagePixmap(Image image);

// Any built-in image by its resource name (the window icon, the logo, the pictograms); null
// when it is not built in, for a caller that draws its own.
QIcon resourceIcon(const QString& name);
QPixmap resourcePixmap(const QString& name);

}  // namespace kvq::ui
