/*
 * Builds the labels and menus shared by the list windows. Captions start grey (128, 128, 128), and
 * GOTFOCUSSPIS later blackens the active one by looking it up by the objectName lblN. Colouring
 * therefore reaches only captions created with such names. sixItemMenu puts three fixed short
 * texts above the caller's three long texts and returns all six actions for connecting.
 */
#include "reflists/gui/WindowParts.h"

#include "reflists/Messages.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::reflists {
namespace {

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

}  // namespace

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(ui::lookFont(11));
    setTextColour(label, QColor(128, 128, 128));
    return label;
}

QLabel* hintLabel(QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(msg::kHint.data(), msg::kHint.size()), parent);
    label->setObjectName(QStringLiteral("lblHS"));
    label->setFont(ui::lookFont(9));
    return label;
}

SixItemMenu sixItemMenu(QWidget* parent, const char* name,
                        const std::array<QString, 3>& longItems) {
    // The names follow item order: the first three short items, then the three long ones, so index
    // i and i + 3 carry the same action name with a "2".
    static const char* const kNames[6] = {"actAdd",  "actEdit",  "actDelete",
                                          "actAdd2", "actEdit2", "actDelete2"};
    SixItemMenu m;
    m.menu = new QMenu(parent);
    m.menu->setObjectName(QString::fromLatin1(name));
    const QString shortItems[3] = {QStringLiteral("Добавить"), QStringLiteral("Редактировать"),
                                   QStringLiteral("Удалить")};
    const QFont menuFont = ui::lookFont(11);
    for (int i = 0; i < 6; ++i) {
        // i below 3 takes a short text; otherwise longItems[i - 3], so i = 4 takes longItems[1].
        QAction* a = m.menu->addAction(i < 3 ? shortItems[i] : longItems[i - 3]);
        a->setObjectName(QString::fromLatin1(kNames[i]));
        // Only the three short items get the 11-point font; the long ones keep the menu's default
        // font.
        if (i < 3) {
            a->setFont(menuFont);
        }
        m.items[i] = a;
    }
    return m;
}

void GOTFOCUSSPIS(int count, int active, QWidget* window) {
    if (window == nullptr) {
        return;
    }
    for (int n = 1; n <= count; ++n) {
        // A missing label is skipped. With count 3 and active 2, lbl2 turns black and lbl1 and
        // lbl3 turn grey.
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("lbl%1").arg(n))) {
            setTextColour(label, n == active ? QColor(0, 0, 0) : QColor(128, 128, 128));
        }
    }
}

}  // namespace kvq::reflists
