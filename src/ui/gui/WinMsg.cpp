/*
 * Builds the program's message box: a fixed-size dialog whose width fits the longest line of text
 * and whose height grows by 20 pixels per line. It has either a system caption on white or a
 * frameless body on the set's window colour, framed by LBLBOX. Each button stores its result in
 * result_ and accepts the dialog. run resets result_ to 2 before exec, so any close without a
 * button click returns 2.
 */
#include "ui/gui/WinMsg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include "ui/gui/QtText.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

// Each run of CR and LF characters is one split point, and SkipEmptyParts drops the empty pieces.
// So "a\r\n\r\nb" gives two lines, and text made only of breaks gives no lines at all.
QStringList messageLines(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

WinMsg::WinMsg(const MessageBoxRequest& request, const Aclr& aclr, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("WinMsg"));
    // Style 0 selects the system caption; any other style gives the frameless box.
    const bool captioned = request.style == 0;
    const QString title = qs(request.title);
    const bool hasTitle = !title.isEmpty();
    const QFont font = lookFont(11);
    setFont(font);

    auto* mess = new QLabel(this);
    mess->setObjectName(QStringLiteral("lblMess"));
    mess->setTextFormat(Qt::PlainText);
    mess->setFont(font);

    const QStringList lines = messageLines(qs(request.text));
    const int n = static_cast<int>(lines.size());
    QString longest;
    for (const QString& l : lines) {
        if (l.size() > longest.size())
            longest = l;
    }
    const int width = std::max(300, QFontMetrics(mess->font()).horizontalAdvance(longest) + 60);
    // Example: a title and three lines give 100 + 60 = 160 pixels, and the buttons sit 40 pixels
    // above that bottom edge.
    const int height = (hasTitle ? 100 : 80) + 20 * n;
    setFixedSize(width, height);

    int textRow = 15;
    if (captioned) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowTitle(QStringLiteral("   ") + title);
        setStyleSheet(QStringLiteral("QDialog#WinMsg { background-color: #ffffff; }"));
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setWindowTitle(title);
        setStyleSheet(QStringLiteral("QDialog#WinMsg { background-color: %1; }")
                          .arg(toColor(aclr[1]).name()));
        // In the frameless box the text starts at 40 when there is a title, below the caption bar
        // LBLBOX draws (25 pixels tall at y 1, with its line at 27). Without a title it starts at
        // 20.
        textRow = hasTitle ? 40 : 20;
    }

    mess->setGeometry(5, textRow, width - 10, 20 * n);
    mess->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mess->setText(lines.join(QChar('\n')));
    mess->setStyleSheet(QStringLiteral("background: transparent;"));
    mess->setFocusPolicy(Qt::StrongFocus);

    const QString btnStyle = buttonStyle(aclr);
    auto addButton = [&](const QString& name, const QString& caption, int x, int result) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, height - 40, 120, 30);
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setStyleSheet(btnStyle);
        connect(b, &QPushButton::clicked, this, [this, result] {
            result_ = result;
            accept();
        });
    };
    // The lone "Ok" button is centred (120 wide at width/2 - 60) and gives 2, the same as a
    // cancel. Two buttons span width/2 - 125 to width/2 + 125 with a 10-pixel gap, and the first
    // one gives 1.
    if (!request.buttons) {
        addButton(QStringLiteral("But1"), QStringLiteral("Ok"), width / 2 - 60, 2);
    } else {
        addButton(QStringLiteral("But1"), qs((*request.buttons)[0]), width / 2 - 125, 1);
        addButton(QStringLiteral("But2"), qs((*request.buttons)[1]), width / 2 + 5, 2);
    }

    // The frame is drawn over the whole fixed size, and its caption bar carries the title. It has
    // no close cross, and a click on the bar drags the box.
    if (!captioned) {
        const QColor frame = toColor(aclr[2]);
        LBLBOX(*this, QStringLiteral("lblW"), 0, 0, height - 2, width - 2, 2, {frame, frame},
               title);
    }
    // Focus goes to the message label, so neither button shows buttonStyle's focused colour when
    // the box opens.
    mess->setFocus();
}

int WinMsg::run() {
    result_ = 2;
    centreOnScreen(*this);
    exec();
    return result_;
}

}  // namespace kvq::ui
