#pragma once
// The tables as they ship: the eleven data tables in their opening order, their structures, the
// shipped column dictionary and the reserved first records of the reference tables, and the
// settings table ini.dbf. The build tool writes them; the start-up and the import rely on the
// same list of files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq::shell {

struct DataTable {
    const char* file;   // in the data folder
    const char* alias;  // alias it is opened under
};

// comp, soft, dopo, ssrvc, srvc, dopt, dopm, sotl, scab, slic, compstru.
const std::vector<DataTable>& dataTables();

// One record of the shipped column dictionary.
struct DictionaryRow {
    std::string name;   // NAME_
    std::string field;  // FIELD_
    int section = 0;    // SECT_
    int shown = 0;      // M_
    int width = 254;    // width of the COMP field it names
};
const std::vector<DictionaryRow>& shippedDictionary();

// Width of INI->P_32: room for a password hash string.
constexpr int kPasswordFieldWidth = 128;

// The structure of a shipped table by alias (the eleven and "INI"); throws for another alias.
dbf::Structure shippedStructure(std::string_view alias);

// Whether a field of the data table under alias keeps a cabinet plan: the placement of a
// computer or a device, the size of a cabinet's plan. The tables of an installation older than
// the plans lack them.
bool planField(std::string_view alias, std::string_view field);

// Writes the eleven tables into `dataFolder` (created when missing), replacing what is there.
void writeShippedData(const std::filesystem::path& dataFolder);
// Writes ini.dbf with its one record and no password.
void writeShippedIni(const std::filesystem::path& iniFile);

}  // namespace kvq::shell
