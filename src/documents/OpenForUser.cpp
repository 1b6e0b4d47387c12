/*
 * Hands a written file to the desktop program for it, and when opening fails shows a box giving
 * the file's path and extension.
 */
#include "documents/OpenForUser.h"

#include "core/Context.h"

namespace kvq::documents {

// For example, a page at C:\r\a.html gives the "Страница записана в" line with that path, and the
// line saying no program was found for ".html".
std::string notOpenedText(Opened what, const std::filesystem::path& file) {
    const std::string path = file.string();
    const std::string written = what == Opened::Page       ? "Страница записана в " + path + "."
                                : what == Opened::Document ? "Документ записан в " + path + "."
                                                           : "Файл справки лежит в " + path + ".";
    return written + "\nНе найдена программа для открытия файлов " + file.extension().string() +
           ".";
}

void openForUser(Context& ctx, const std::filesystem::path& file, Opened what, int showCommand) {
    // Without a desktop nothing happens and no box appears. The box needs both a failed open and a
    // dialogs object.
    if (ctx.desktop && !ctx.desktop->open(file, showCommand) && ctx.dialogs) {
        ctx.dialogs->exclamation(ctx.CNAMEAPP, notOpenedText(what, file));
    }
}

}  // namespace kvq::documents
