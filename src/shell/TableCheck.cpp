#include "shell/TableCheck.h"

#include "platform/files/AtomicFile.h"
#include "shell/ShippedTables.h"

namespace kvq::shell {

const char* const kDamagedHint =
    "Восстановите данные из резервной копии (запуск программы с ключом V или меню "
    "\"Служебные\" - \"Резервные копии\") или исправьте файл, затем запустите программу снова. "
    "Файл не изменен.";

namespace {

// What the user can do about a file out of reach: nothing says it is damaged.
constexpr const char* kAccessHint =
    "Проверьте права на файл и его папку, не защищен ли носитель от записи и не стоит ли под "
    "этим именем папка или другой особый файл, затем повторите. Файл не изменен.";

std::string damagedText(const std::string& statement, Advice advice) {
    return advice == Advice::DataTable ? statement + "\n" + kDamagedHint : statement;
}

}  // namespace

std::string openingFault(const dbf::DbfError& e, const std::string& shown, Advice advice) {
    if (dynamic_cast<const dbf::TableBusyError*>(&e) != nullptr) {
        return "Таблица " + shown + " занята другой программой. Закройте ее и " +
               (advice == Advice::DataTable ? "запустите программу снова" : "повторите") + ".\n\n" +
               e.what();
    }
    if (dynamic_cast<const dbf::TableAccessError*>(&e) != nullptr) {
        return "Нет доступа к файлу " + shown + ".\n" + kAccessHint + "\n\n" + e.what();
    }
    return damagedText("Таблица " + shown + " повреждена: ее нельзя прочитать как таблицу dBase.",
                       advice) +
           "\n\n" + e.what();
}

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

std::string writeFault(const dbf::DbfError& e, const std::string& notDone) {
    if (const auto* full = dynamic_cast<const dbf::DiskFullError*>(&e)) {
        return files::diskFullText(full->file(), notDone) + "\n\n" + e.what();
    }
    if (dynamic_cast<const dbf::TableAccessError*>(&e) != nullptr) {
        return "Нет доступа к файлу: " + notDone + ".\n" + kAccessHint + "\n\n" + e.what();
    }
    return "Ошибка записи: " + notDone + ".\n\n" + e.what();
}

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

std::string fatalText(const std::exception& e) {
    if (const auto* lost = dynamic_cast<const dbf::TableLostError*>(&e)) {
        return "Нет доступа к файлу " + lost->file() +
               ": во время работы программы файл укоротила другая программа или отключился "
               "носитель, на котором он лежит.\nРабота программы будет завершена. Проверьте "
               "носитель и файл, затем запустите программу снова.\n\n" +
               e.what();
    }
    return {};
}

}  // namespace kvq::shell
