/*
 * Implements the program's dialogs with Qt widgets: message boxes through showBox, the larger
 * WinMsg, WinInPut and InputForm windows, and file and folder pickers through runFileDialog. Each
 * dialog is modal, belongs to the active window and is shown while a NormalCursorWhileAsking is
 * held. The file pickers use the toolkit's own dialog, so a proxy model can rewrite its size, kind
 * and date columns and showColumnsWhole can widen its list. Windows that must refuse input get
 * this object as their Dialogs.
 */
#include "ui/gui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

#include "ui/gui/BusyCursor.h"
#include "ui/gui/InputForm.h"
#include "ui/gui/QtText.h"
#include "ui/gui/WinInPut.h"
#include "ui/gui/WinMsg.h"

namespace kvq::ui {

namespace {

// One button of a box: its standard button, its object name and its caption.
struct BoxButton {
    QMessageBox::StandardButton button;
    const char* name;
    const char* caption;
};

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const char* objectName,
                                    const QString& caption, const std::string& text,
                                    std::initializer_list<BoxButton> buttons) {
    NormalCursorWhileAsking normalCursor;
    QMessageBox box(icon, caption, qs(text), QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QLatin1String(objectName));
    box.setTextFormat(Qt::PlainText);  // the texts carry names and comments from the tables
    for (const BoxButton& b : buttons) {
        QAbstractButton* button = box.addButton(b.button);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.caption));
    }
    // The first button listed is the default; every caller here passes at least one.
    box.setDefaultButton(static_cast<QPushButton*>(box.button(buttons.begin()->button)));
    box.exec();
    // The clicked button is mapped back to its standard value.
    return box.standardButton(box.clickedButton());
}

QString orDefault(const std::string& caption, const char* fallback) {
    // Example: orDefault("", "Stop") gives "Stop"; a caption that is given always wins.
    return caption.empty() ? QString::fromUtf8(fallback) : qs(caption);
}

QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters) {
        // Example: {"Tables", "*.dbf"} gives "Tables (*.dbf)"; several filters are joined by ";;",
        // the toolkit's separator.
        parts << QStringLiteral("%1 (%2)").arg(qs(f.description), qs(f.pattern));
    }
    return parts.join(QStringLiteral(";;"));
}

// The toolkit's file model names kinds and dates by the system's locale, which is often not
// Russian: the dialog shows them as the rest of the program does.
class RussianFileTexts : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    enum Column { Size = 1, Kind = 2, Modified = 3 };

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only the display text of the size, kind and modified columns is replaced; the name
        // column, icons and other roles come from the file model.
        if (role != Qt::DisplayRole || files == nullptr || index.column() < Size ||
            index.column() > Modified) {
            return QIdentityProxyModel::data(index, role);
        }
        const QFileInfo info = files->fileInfo(mapToSource(index));
        // A default-constructed QLocale: the application's current default locale.
        const QLocale russian;
        switch (index.column()) {
            case Size:
                // Folders show no size.
                return info.isDir() ? QString() : russian.formattedDataSize(info.size());
            case Kind:
                if (info.isDir()) {
                    return QStringLiteral("Папка");
                }
                // Example: "report.dbf" shows as "Файл dbf", and a file without a suffix shows as
                // "Файл".
                return info.suffix().isEmpty() ? QStringLiteral("Файл")
                                               : QStringLiteral("Файл ") + info.suffix();
            default:
                return russian.toString(info.lastModified(), QStringLiteral("dd.MM.yyyy hh:mm"));
        }
    }
};

// Each folder the dialog lists gets columns as wide as their entries and captions, and the
// dialog as wide as its columns, within the screen.
void showColumnsWhole(QFileDialog& dialog) {
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // These children exist only in the toolkit's own dialog; without them nothing is changed.
    if (files == nullptr || list == nullptr) {
        return;
    }
    // The dialog is the connection's context, so the handler goes away with the dialog; it runs
    // each time a folder has been read.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, list] {
        int wanted = 0;
        for (int c = 0; c < list->header()->count(); ++c) {
            if (!list->header()->isSectionHidden(c)) {
                list->resizeColumnToContents(c);
                wanted += list->header()->sectionSize(c);
            }
        }
        // Example: columns wanting 700 pixels in a 600-pixel viewport make the dialog 104 pixels
        // wider, capped at the screen's available width. The dialog is never narrowed here.
        const int missing = wanted - list->viewport()->width();
        if (missing > 0) {
            int width = dialog.width() + missing + 4;
            if (const QScreen* screen = dialog.screen()) {
                width = std::min(width, screen->availableGeometry().width());
            }
            dialog.resize(width, dialog.height());
        }
    });
}

std::optional<std::filesystem::path> runFileDialog(const FileRequest& request, const char* name,
                                                   QFileDialog::AcceptMode mode,
                                                   QFileDialog::FileMode fileMode) {
    NormalCursorWhileAsking normalCursor;
    QFileDialog dialog(QApplication::activeWindow(), qs(request.title),
                       qs(request.startFolder.string()));
    dialog.setObjectName(QLatin1String(name));
    // The native dialog has no proxy model and no tree view to adjust.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is a child of the dialog and goes away with it.
    dialog.setProxyModel(new RussianFileTexts(&dialog));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory) {
        // Folder pickers list folders only and ignore the filters.
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else if (!request.filters.empty()) {
        dialog.setNameFilter(filterText(request.filters));
    }
    showColumnsWhole(dialog);
    // A rejected dialog or an empty selection gives nothing; otherwise the first selected path is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace

void QtDialogs::stop(const std::string& caption, const std::string& text) {
    showBox(QMessageBox::Critical, "StopBox", orDefault(caption, "Stop"), text,
            {{QMessageBox::Ok, "Ok", "OK"}});
}

void QtDialogs::information(const std::string& caption, const std::string& text) {
    showBox(QMessageBox::Information, "InformationBox", orDefault(caption, "Information"), text,
            {{QMessageBox::Ok, "Ok", "OK"}});
}

void QtDialogs::exclamation(const std::string& caption, const std::string& text) {
    showBox(QMessageBox::Warning, "ExclamationBox", orDefault(caption, "Attention"), text,
            {{QMessageBox::Ok, "Ok", "OK"}});
}

bool QtDialogs::yesNo(const std::string& caption, const std::string& text) {
    // Yes is listed first and so is the default; any other outcome counts as No.
    return showBox(QMessageBox::Question, "YesNoBox", qs(caption), text,
                   {{QMessageBox::Yes, "Yes", "Да"}, {QMessageBox::No, "No", "Нет"}}) ==
           QMessageBox::Yes;
}

bool QtDialogs::okCancel(const std::string& caption, const std::string& text) {
    // OK is the default; any other outcome counts as Cancel.
    return showBox(QMessageBox::Question, "OkCancelBox", qs(caption), text,
                   {{QMessageBox::Ok, "Ok", "OK"}, {QMessageBox::Cancel, "Cancel", "Отмена"}}) ==
           QMessageBox::Ok;
}

int QtDialogs::msgMy(const MessageBoxRequest& request) {
    NormalCursorWhileAsking normalCursor;
    WinMsg box(request, aclr_, QApplication::activeWindow());
    return box.run();
}

InputRecordResult QtDialogs::inputRecord(const InputRecordRequest& request) {
    NormalCursorWhileAsking normalCursor;
    // WinInPut and InputForm get this object so they can show their own refusals.
    WinInPut dialog(request, aclr_, *this, QApplication::activeWindow());
    return dialog.run();
}

FormResult QtDialogs::inputForm(const FormRequest& request) {
    NormalCursorWhileAsking normalCursor;
    InputForm form(request, *this, QApplication::activeWindow());
    return form.run();
}

std::optional<std::filesystem::path> QtDialogs::openFile(const FileRequest& request) {
    return runFileDialog(request, "OpenFileDialog", QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFile);
}

std::optional<std::filesystem::path> QtDialogs::saveFile(const FileRequest& request) {
    return runFileDialog(request, "SaveFileDialog", QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

std::optional<std::filesystem::path> QtDialogs::chooseFolder(const FileRequest& request) {
    return runFileDialog(request, "FolderDialog", QFileDialog::AcceptOpen, QFileDialog::Directory);
}

}  // namespace kvq::ui
