/*
 * Turns engine errors and table defects into the Russian text of a stop box. openingFault and
 * writeFault sort a DbfError by its dynamic type and cause. tableFault first looks at the damage
 * the engine reports and then asks fieldFault, which compares the table's fields by name and type
 * with the shippedStructure of an alias. checkTableFile joins these for a file opened in a
 * workspace of its own. Every text made from a DbfError passes through told, which records the
 * shown text with the engine's message and error kind in the error log before returning it.
 */
#include "shell/TableCheck.h"

#include "platform/errors/ErrorHandler.h"
#include "platform/files/AtomicFile.h"
#include "platform/system/Cause.h"
#include "shell/ShippedTables.h"

namespace kvq::shell {

// Used by damagedText, and by OPENAPPDATA when a data table is missing.
const char* const kDamagedHint =
    "Восстановите данные из резервной копии (запуск программы с ключом V или меню "
    "\"Служебные\" - \"Резервные копии\") или исправьте файл, затем запустите программу снова. "
    "Файл не изменен.";

namespace {

// What the user can do about a file out of reach.
constexpr const char* kAccessHint =
    "Проверьте права на файл и его папку, не защищен ли носитель от записи и не стоит ли под "
    "этим именем папка или другой особый файл, затем повторите.";

// Appends the hint on its own line only for Advice::DataTable. A table the program was given to
// read gets the bare statement.
std::string damagedText(const std::string& statement, Advice advice) {
    return advice == Advice::DataTable ? statement + "\n" + kDamagedHint : statement;
}

// Gives the error-kind name for the log by dynamic type. An error of none of the four listed kinds
// is logged as a plain DbfError.
const char* kindOf(const dbf::DbfError& e) {
    if (dynamic_cast<const dbf::TableLostError*>(&e) != nullptr) {
        return "kvq::dbf::TableLostError";
    }
    if (dynamic_cast<const dbf::TableAccessError*>(&e) != nullptr) {
        return "kvq::dbf::TableAccessError";
    }
    if (dynamic_cast<const dbf::TableBusyError*>(&e) != nullptr) {
        return "kvq::dbf::TableBusyError";
    }
    if (dynamic_cast<const dbf::DiskFullError*>(&e) != nullptr) {
        return "kvq::dbf::DiskFullError";
    }
    return "kvq::dbf::DbfError";
}

// The box says what; the engine's own text goes to the error log.
std::string told(std::string shown, const dbf::DbfError& e) {
    errors::ErrorHandler::noteShown(shown, e.what(), kindOf(e));
    return shown;
}

}  // namespace

// Busy is tested first, then access. Anything else is reported as a file that cannot be read as
// dBase, with the damaged hint under Advice::DataTable. A busy data table asks for a restart, and
// any other busy table asks for a retry.
std::string openingFault(const dbf::DbfError& e, const std::string& shown, Advice advice) {
    if (dynamic_cast<const dbf::TableBusyError*>(&e) != nullptr) {
        return told("Таблица " + shown + " занята другой программой. Закройте ее и " +
                        (advice == Advice::DataTable ? "запустите программу снова" : "повторите") +
                        ".",
                    e);
    }
    // The access text always ends with "Файл не изменен" and never carries the damaged hint,
    // whatever advice says.
    if (dynamic_cast<const dbf::TableAccessError*>(&e) != nullptr) {
        return told("Нет доступа к файлу " + shown + "." + sys::reasonLine(e.cause()) + "\n" +
                        kAccessHint + " Файл не изменен.",
                    e);
    }
    return told(damagedText("Таблица " + shown +
                                " повреждена: ее нельзя прочитать как таблицу "
                                "dBase.",
                            advice),
                e);
}

// Damage is checked before fields, and only an undamaged table reaches fieldFault. A cut-short
// table is reported with its count of whole records, and one with records after the count with the
// header's count. In both cases the count comes after a blank line, below any hint.
std::string tableFault(const dbf::Table& t, const std::string& shown, Advice advice,
                       std::string_view fieldsOf, Lacking lacking) {
    const std::string head = "Таблица " + shown;
    switch (t.damage()) {
        case dbf::Damage::CutShort:
            return damagedText(head +
                                   " повреждена: файл обрывается раньше последней записи, "
                                   "которую называет его заголовок.",
                               advice) +
                   "\n\nЦелых записей в файле: " + std::to_string(t.recCount()) + ".";
        case dbf::Damage::RecordsAfterCount:
            return damagedText(head +
                                   " повреждена: после последней записи, которую называет "
                                   "заголовок файла, в нем есть еще целые записи.",
                               advice) +
                   "\n\nЗаписей по заголовку: " + std::to_string(t.recCount()) + ".";
        case dbf::Damage::None:
            break;
    }
    if (const std::string fault = fieldFault(t, fieldsOf, lacking); !fault.empty()) {
        return damagedText(head + " не подходит программе: " + fault + ".", advice);
    }
    return {};
}

// Walks the shipped structure in order and reports only the first missing or mistyped field;
// widths are not compared. With Lacking::PlanFields, a missing placement field of COMP or DOPO, or
// a missing SIZE_W or SIZE_H of SCAB, is passed over, but one that is present with another type is
// still refused. An alias unknown to shippedStructure throws std::invalid_argument.
std::string fieldFault(const dbf::Table& t, std::string_view alias, Lacking lacking) {
    if (alias.empty()) {
        return {};
    }
    for (const dbf::FieldDef& need : shippedStructure(alias)) {
        const int i = t.fieldIndex(need.name);
        if (i < 0) {
            if (lacking == Lacking::PlanFields && planField(alias, need.name)) {
                continue;
            }
            return "в ней нет поля " + need.name;
        }
        if (t.field(i).type != need.type) {
            return "поле " + need.name + " в ней другого типа";
        }
    }
    return {};
}

// A full disk is tested first, then a CutUnderneath cause whatever the error's type, then an
// access error. The file is named only when known: with an empty name the last case starts "Ошибка
// записи: ".
std::string writeFault(const dbf::DbfError& e, const std::string& notDone) {
    const std::string& file = e.file();
    if (dynamic_cast<const dbf::DiskFullError*>(&e) != nullptr) {
        return told(files::diskFullText(file, notDone), e);
    }
    const std::string named = file.empty() ? std::string() : " " + file;
    if (e.cause() == sys::Cause::CutUnderneath) {
        // Nothing says the rights are wrong, nor that the file is as it was.
        return told(
            "Файл" + named + " стал недоступен: " + notDone + "." + sys::reasonLine(e.cause()), e);
    }
    if (dynamic_cast<const dbf::TableAccessError*>(&e) != nullptr) {
        return told("Нет доступа к файлу" + named + ": " + notDone + "." +
                        sys::reasonLine(e.cause()) + "\n" + kAccessHint,
                    e);
    }
    return told((file.empty() ? "Ошибка записи: " : "Не удалось записать файл " + file + ": ") +
                    notDone + "." + sys::reasonLine(e.cause()),
                e);
}

// The text is logged before the fallback is applied. When the cause gives no words and no file is
// known, the log gets an empty text while the box gets "ошибка записи".
std::string causeOfFailure(const dbf::DbfError& e) {
    const std::string words = sys::causeWords(e.cause());
    const std::string said = e.file().empty() ? words : "файл " + e.file() + ": " + words;
    told(said, e);
    return said.empty() ? "ошибка записи" : said;
}

// The workspace is local, so the table is closed on return both after tableFault and after an
// opening failure. The file is opened shared and read-only under the alias CHECK.
std::string checkTableFile(const std::filesystem::path& file, const std::string& shown,
                           Advice advice, std::string_view fieldsOf, Lacking lacking) {
    dbf::Workspace ws;
    try {
        const dbf::Table& t = ws.open(file, "CHECK", dbf::Access::SharedReadOnly);
        return tableFault(t, shown, advice, fieldsOf, lacking);
    } catch (const dbf::DbfError& e) {
        return openingFault(e, shown, advice);
    }
}

// Only a TableLostError gets words; every other exception gives an empty string.
std::string fatalText(const std::exception& e) {
    if (const auto* lost = dynamic_cast<const dbf::TableLostError*>(&e)) {
        return "Нет доступа к файлу " + lost->file() + ": " + sys::causeWords(lost->cause()) +
               ".\nРабота программы будет завершена. Проверьте носитель и файл, затем запустите "
               "программу снова.";
    }
    return {};
}

}  // namespace kvq::shell
