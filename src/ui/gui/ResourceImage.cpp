#include "ui/gui/ResourceImage.h"

#include <QApplication>
#include <QFile>

namespace kvq::ui {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/") + name;
}

}  // namespace

QIcon resourceIcon(const QString& name) {
    const QString path = resourcePath(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap resourcePixmap(const QString& name) {
    const QString path = resourcePath(name);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

QIcon resourceIcon(const QString& name, QStyle::StandardPixmap fallback) {
    QIcon icon = resourceIcon(name);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QPixmap resourcePixmap(const QString& name, QStyle::StandardPixmap fallback, int size) {
    QPixmap pm = resourcePixmap(name);
    return pm.isNull() ? QApplication::style()->standardIcon(fallback).pixmap(size, size) : pm;
}

QIcon iconOfSize(const QIcon& icon, int size) {
    const QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull() || (pm.width() == size && pm.height() == size)) {
        return pm.isNull() ? icon : QIcon(pm);
    }
    return QIcon(pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace kvq::ui
