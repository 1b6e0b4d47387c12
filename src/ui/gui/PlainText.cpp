#include "ui/gui/PlainText.h"

#include <QTextDocument>

namespace kvq::ui {

// Text that cannot be markup is returned unchanged; other text is escaped, keeping its spaces and
// line breaks.
QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace kvq::ui
