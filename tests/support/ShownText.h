#pragma once
// What a label or a tooltip shows a user: its text as it is when the toolkit takes it as plain
// text, else the text its markup renders to.
#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace kvq::test {

inline QString renderedText(const QString& text, Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) {
        return text;
    }
    QTextDocument doc;
    doc.setHtml(text);
    QString shown = doc.toPlainText();
    shown.replace(QChar::LineSeparator, QChar('\n'));
    return shown;
}

inline QString shownText(const QLabel& label) {
    return renderedText(label.text(), label.textFormat());
}

// Tooltips take their text as rich text when it looks like markup.
inline QString shownToolTip(const QWidget& widget) {
    return renderedText(widget.toolTip(), Qt::AutoText);
}

}  // namespace kvq::test
