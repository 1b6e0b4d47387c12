/*
 * Holds the toolkit's messages while QApplication is built, so a platform plugin that cannot load
 * ends the process with one stderr line, and sends exceptions escaping event dispatch to the
 * active ErrorHandler. DisplayStartWatch is the first base, so its constructor installs watchStart
 * before the toolkit starts; GuardedApplication's constructor body calls started() once
 * QApplication stands.
 */
#include "platform/errors/gui/GuardedApplication.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/errors/ErrorHandler.h"

namespace kvq::errors {

namespace {

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// The toolkit's message handler is a plain function: what it needs lives here, for the few
// moments of the start only.
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;

// Goes to the handler that was installed before the watch, or else to stderr in the toolkit's own
// format.
void passOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous != nullptr) {
        g_previous(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

void watchStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only a fatal message naming the platform plugin counts as no display; _exit ends the process
    // at once, without exit handlers or the toolkit's abort.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(kNoDisplayText, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        _exit(kNoDisplayExit);
    }
    if (type == QtFatalMsg) {
        passOn(type, context, text);
        return;
    }
    // Only type, category and text are kept; file, line and function are not replayed.
    g_held.push_back({type, QString::fromUtf8(context.category), text});
}

}  // namespace

DisplayStartWatch::DisplayStartWatch() {
    g_previous = qInstallMessageHandler(&watchStart);
}

void DisplayStartWatch::started() {
    qInstallMessageHandler(g_previous);
    for (const HeldMessage& m : g_held) {
        const QByteArray category = m.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        passOn(m.type, context, m.text);
    }
    g_held.clear();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // fatalCurrentException does not return; with no active handler, std::terminate runs
        // whatever terminate handler is set.
        if (ErrorHandler* h = ErrorHandler::active()) {
            h->fatalCurrentException();
        }
        std::terminate();
    }
}

}  // namespace kvq::errors
