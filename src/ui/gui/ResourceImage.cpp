/*
 * Maps each Image to its resource name and loads icons and pixmaps from the built-in resource tree
 * under ":/". The tree is registered once, before the first lookup by Image. imageIcon and
 * imagePixmap run that registration, take the name from imageName and pass it to the name-based
 * loaders. resourceIcon and resourcePixmap check that the path exists and otherwise return a null
 * icon or pixmap.
 */
#include "ui/gui/ResourceImage.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace; kvq_gui is a static library.
static void initImageResources() {
    // The function-local static runs the registration only on the first call; later calls just
    // read the flag.
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)done;
}

namespace kvq::ui {

namespace {

QString resourcePath(const QString& name) {
    // A name becomes a resource path by prefixing ":/", e.g. "COMP" gives ":/COMP".
    return QStringLiteral(":/") + name;
}

}  // namespace

QString imageName(Image image) {
    switch (image) {
        case Image::COMP:
            return QStringLiteral("COMP");
        case Image::FIND:
            return QStringLiteral("FIND");
        case Image::COMPB:
            return QStringLiteral("COMPB");
        case Image::DEL:
            return QStringLiteral("DEL");
        case Image::COPY:
            return QStringLiteral("COPY");
        case Image::FILT:
            return QStringLiteral("FILT");
        case Image::DOCADD:
            return QStringLiteral("DOCADD");
        case Image::DOCEDIT:
            return QStringLiteral("DOCEDIT");
        case Image::DOCDEL:
            return QStringLiteral("DOCDEL");
        case Image::TEXT:
            return QStringLiteral("TEXT");
        case Image::APP_S:
            return QStringLiteral("APP_S");
        case Image::APP_D:
            return QStringLiteral("APP_D");
        case Image::DOC16:
            return QStringLiteral("DOC16");
        case Image::SAVE16:
            return QStringLiteral("SAVE16");
        case Image::EXIT16:
            return QStringLiteral("EXIT16");
        case Image::OK16:
            return QStringLiteral("OK16");
        case Image::NO16:
            return QStringLiteral("NO16");
        case Image::NU16:
            return QStringLiteral("NU16");
        case Image::ST16:
            return QStringLiteral("ST16");
    }
    // Reached only for a value outside the listed enumerators, which gives an empty name.
    return {};
}

QIcon imageIcon(Image image) {
    // Registers the resources before the lookup; calling resourceIcon or resourcePixmap on its own
    // does not register them.
    initImageResources();
    return resourceIcon(imageName(image));
}

QPixmap imagePixmap(Image image) {
    initImageResources();
    return resourcePixmap(imageName(image));
}

QIcon resourceIcon(const QString& name) {
    const QString path = resourcePath(name);
    // Checking existence first gives a null icon for a name that is not built in, so a caller can
    // test isNull and draw its own.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap resourcePixmap(const QString& name) {
    const QString path = resourcePath(name);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

}  // namespace kvq::ui
