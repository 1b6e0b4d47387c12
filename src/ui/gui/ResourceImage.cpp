#include "ui/gui/ResourceImage.h"

#include <QApplication>
#include <QFile>

namespace kvq::ui {

QIcon resourceIcon(const QString& name, QStyle::StandardPixmap fallback) {
    const QString path = QStringLiteral(":/") + name;
    return QFile::exists(path) ? QIcon(path) : QApplication::style()->standardIcon(fallback);
}

QPixmap resourcePixmap(const QString& name, QStyle::StandardPixmap fallback, int size) {
    const QString path = QStringLiteral(":/") + name;
    if (QFile::exists(path)) {
        return QPixmap(path);
    }
    return QApplication::style()->standardIcon(fallback).pixmap(size, size);
}

QIcon iconOfSize(const QIcon& icon, int size) {
    const QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull() || (pm.width() == size && pm.height() == size)) {
        return pm.isNull() ? icon : QIcon(pm);
    }
    return QIcon(pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace kvq::ui
