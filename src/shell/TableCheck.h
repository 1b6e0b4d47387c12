#pragma once
// Whether a table can serve the program: what the start, the imports and the restore refuse, and
// the one wording of each refusal (in Russian, naming the file as the user knows it: `shown`).
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "platform/dbf/Workspace.h"

namespace kvq::shell {

// Whether a refusal says what to do about a damaged data table (restore a backup, mend the
// file): for the program's own tables, not for a table it was given to read.
enum class Advice { DataTable, None };
// That advice, for a data table that is missing or cannot serve.
extern const char* const kDamagedHint;

// What a table may lack of the fields the program's opening needs of the data table it stands
// for: nothing (the program's own tables, a backup of them), or what the tables of an older
// installation lack, the cabinet plans' fields, which an import leaves blank.
enum class Lacking { Nothing, PlanFields };

// Why an opening of the table failed: held by another program, out of reach (rights, a
// read-only medium, not a regular file: the cause said) or not readable as a dBase table. The
// engine's own text goes to the error log, as with every text below made from a DbfError.
std::string openingFault(const dbf::DbfError& e, const std::string& shown, Advice advice);

// Why an open table cannot serve: damaged (cut short, or records after the count), or, with
// fieldsOf, lacking a field the program's opening needs of the data table under that alias (or
// holding it with another type), beyond what `lacking` allows. Empty when it can serve.
std::string tableFault(const dbf::Table& t, const std::string& shown, Advice advice,
                       std::string_view fieldsOf = {}, Lacking lacking = Lacking::Nothing);

// What the data table under alias lacks of what the program's opening needs: "в ней нет поля
// M_", or "поле M_ в ней другого типа"; empty when it has every field but those `lacking`
// allows (and for an empty alias).
std::string fieldFault(const dbf::Table& t, std::string_view alias,
                       Lacking lacking = Lacking::Nothing);

// Why a write failed, for a stop box: a full disk as files::diskFullText, a file cut short
// underneath as such, no access as "Нет доступа к файлу ...", anything else as a failed write;
// each naming the file and its cause. Nothing in it says whether the tables changed: the
// caller says that.
std::string writeFault(const dbf::DbfError& e, const std::string& notDone);

// The cause of e in a few words, with the file when known ("файл ...: недостаточно места на
// диске"), to go in a sentence of a box.
std::string causeOfFailure(const dbf::DbfError& e);

// Opens file for reading in a workspace of its own, judges it as above and closes it again:
// empty when the table can serve, else what stands in the way.
std::string checkTableFile(const std::filesystem::path& file, const std::string& shown,
                           Advice advice, std::string_view fieldsOf = {},
                           Lacking lacking = Lacking::Nothing);

// The stop box's words for an error that ends the program, where the engine's own text would
// not tell the user what happened: a table whose file went out of reach while it was open.
// Empty for any other error.
std::string fatalText(const std::exception& e);

}  // namespace kvq::shell
