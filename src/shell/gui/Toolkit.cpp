/*
 * Sets up process-wide toolkit behaviour at start: it registers the shell's resources, installs
 * the Russian locale and the toolkit's translation, adds the Enter and Tab keyboard rules, sets
 * the default window icon and caps the tooltip width.
 */
#include "shell/gui/Toolkit.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "ui/gui/EnterMovesFocus.h"
#include "ui/gui/KeyboardReach.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace kvq::shell {

void loadResources() {
    initShellResources();
}

namespace {

void installRussian(QApplication& app) {
    // The toolkit's own dialogs and the calendar speak the program's language.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString name = QStringLiteral("qtbase_ru");
    // The translator is named and parented to the application, so a second call finds it here and
    // installs no duplicate; the default locale is still set again on every call.
    if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // When no translation file is found, nothing is installed and the toolkit's own texts stay
    // untranslated; the unique_ptr then deletes the unused translator.
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator->setObjectName(name);
        translator->setParent(&app);
        QApplication::installTranslator(translator.release());
    }
}

}  // namespace

void applyToolkitSettings(QApplication& app) {
    // Runs before the icon is set, because ":/MAIN" only resolves once these resources are
    // registered.
    loadResources();
    installRussian(app);
    ui::installEnterMovesFocus(app);
    ui::installKeyboardReach(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    // The rule is appended, so any style sheet already set on the application is kept.
    app.setStyleSheet(app.styleSheet() + QStringLiteral("QToolTip { max-width: 500px; }"));
}

}  // namespace kvq::shell
