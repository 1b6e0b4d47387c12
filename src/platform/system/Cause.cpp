/*
 * Maps system error numbers onto the Cause list and each Cause onto the Russian words a box shows,
 * then wraps those words for two places in a message. causeOf folds related errno values into one
 * cause, and causeWords gives the text. becauseOf and reasonLine build on causeWords, so both are
 * empty exactly when the words are empty, that is for Cause::None.
 */
#include "platform/system/Cause.h"

#include <cerrno>

namespace kvq::sys {

// Zero means no error, and every unlisted number becomes Other. CutUnderneath and Damaged are
// never produced here.
Cause causeOf(int err) {
    switch (err) {
        case 0:
            return Cause::None;
        case ENOSPC:
        case EDQUOT:
            return Cause::DiskFull;
        case EACCES:
        case EPERM:
            return Cause::NoAccess;
        case EROFS:
            return Cause::ReadOnlyMedium;
        case EISDIR:
            return Cause::IsFolder;
        case ENXIO:
        case ENODEV:
            return Cause::NotAFile;
        case ENOTDIR:
            return Cause::PathNotFolder;
        case EEXIST:
        case ENOTEMPTY:
            return Cause::Exists;
        case ENOENT:
            return Cause::Missing;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK:
            return Cause::Busy;
        case ENAMETOOLONG:
            return Cause::NameTooLong;
        case EMFILE:
        case ENFILE:
            return Cause::TooManyOpen;
        case EIO:
            return Cause::DeviceError;
        case EFBIG:
        case EOVERFLOW:
            return Cause::TooLarge;
        // A stale network handle, a lost connection, a host that is down and a removed medium all
        // leave the file's place unreachable, so they share one text.
        case ESTALE:
        case ENOTCONN:
        case EHOSTDOWN:
        case ENOMEDIUM:
            return Cause::Gone;
        case ENOMEM:
            return Cause::OutOfMemory;
        default:
            return Cause::Other;
    }
}

std::string causeWords(Cause cause) {
    switch (cause) {
        case Cause::None:
            return {};
        case Cause::DiskFull:
            return "недостаточно места на диске";
        case Cause::NoAccess:
            return "нет прав доступа";
        case Cause::ReadOnlyMedium:
            return "носитель доступен только для чтения";
        case Cause::IsFolder:
            return "это папка, а не файл";
        case Cause::NotAFile:
            return "под этим именем не файл, а устройство или канал";
        case Cause::PathNotFolder:
            return "в пути к файлу вместо папки стоит файл";
        case Cause::Exists:
            return "файл уже существует";
        case Cause::Missing:
            return "файл или папка не найдены";
        case Cause::Busy:
            return "файл занят другой программой";
        case Cause::CutUnderneath:
            return "во время работы программы файл укоротила другая программа или отключился "
                   "носитель, на котором он лежит";
        case Cause::Damaged:
            return "файл поврежден";
        case Cause::NameTooLong:
            return "слишком длинное имя файла";
        case Cause::TooManyOpen:
            return "открыто слишком много файлов";
        case Cause::DeviceError:
            return "ошибка чтения или записи носителя";
        case Cause::TooLarge:
            return "файл слишком велик";
        case Cause::Gone:
            return "носитель или сетевая папка отключены";
        case Cause::OutOfMemory:
            return "недостаточно памяти";
        // Other breaks out to the generic text below, which also covers any value outside the
        // enumerators, so only None gives empty words.
        case Cause::Other:
            break;
    }
    return "ошибка системы";
}

std::string becauseOf(Cause cause) {
    const std::string words = causeWords(cause);
    // Example: DiskFull gives ": недостаточно места на диске". None gives empty text, so no bare
    // colon is left.
    return words.empty() ? std::string() : ": " + words;
}

std::string reasonLine(Cause cause) {
    const std::string words = causeWords(cause);
    // Example: NoAccess gives "\nПричина: нет прав доступа.", with the closing stop added here
    // because causeWords has none.
    return words.empty() ? std::string() : "\nПричина: " + words + ".";
}

}  // namespace kvq::sys
