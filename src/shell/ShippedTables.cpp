/*
 * Builds the shipped tables from code. dataTables lists the eleven data files with their aliases,
 * and shippedDictionary gives the column dictionary rows. shippedStructure turns an alias into its
 * field list, taking the COMP columns from the dictionary so that the two stay in step.
 * writeShippedData creates each listed table empty, then uses one workspace to append the reserved
 * first record of four reference tables and one COMPSTRU record per dictionary row.
 * writeShippedIni does the same for ini.dbf with a single blank record, and planField lets the
 * checks tell the plan fields apart from the rest.
 */
#include "shell/ShippedTables.h"

#include <algorithm>
#include <stdexcept>

#include "platform/dbf/Workspace.h"

namespace kvq::shell {

namespace fs = std::filesystem;
using dbf::FieldDef;
using dbf::FieldType;
using dbf::Structure;

namespace {

// Field builders: Character and Numeric take the given width with no decimals, and a date always
// takes width 8.
FieldDef c(const char* name, int width) {
    return {name, FieldType::Character, width, 0};
}
FieldDef n(const char* name, int width) {
    return {name, FieldType::Numeric, width, 0};
}
FieldDef d(const char* name) {
    return {name, FieldType::Date, 8, 0};
}

// Plan placement fields shared by COMP and DOPO.
const Structure& placementFields() {
    // Built once, on the first call. addPlanFields and planField both read this one list, so a
    // placement field added here is appended to COMP and DOPO and also becomes one that a table of
    // an older installation may lack under Lacking::PlanFields.
    static const Structure fields = {c("PICT_", 6),   n("PICT_ROW", 5), n("PICT_COL", 5),
                                     n("PICT_HW", 3), n("PICT_ROT", 3), n("PICT_HO", 1),
                                     n("PICT_VE", 1)};
    return fields;
}

void addPlanFields(Structure& s) {
    // Appends after the fields already in s, and both callers call it last, so the placement
    // fields always end the COMP and DOPO structures.
    s.insert(s.end(), placementFields().begin(), placementFields().end());
}

// Reserved "not set" entry of a reference list. Its code is "0000", so the first entry a user
// adds gets "0001", and the programs read from the registry (licence "0000") show it. Its name
// begins with a sign, which sorts before digits and letters.
constexpr const char* kReservedCode = "0000";

}  // namespace

// Built once and returned by reference. Its order is the order in which writeShippedData creates
// the tables and OPENAPPDATA opens them.
const std::vector<DataTable>& dataTables() {
    static const std::vector<DataTable> tables = {
        {"comp.dbf", "COMP"},   {"soft.dbf", "SOFT"},         {"dopo.dbf", "DOPO"},
        {"ssrvc.dbf", "SSRVC"}, {"srvc.dbf", "SRVC"},         {"dopt.dbf", "DOPT"},
        {"dopm.dbf", "DOPM"},   {"sotl.dbf", "SOTL"},         {"scab.dbf", "SCAB"},
        {"slic.dbf", "SLIC"},   {"compstru.dbf", "COMPSTRU"},
    };
    return tables;
}

// Each row gives the name, the COMP field, the section (1 hardware, 2 operating system, 3
// accounting, 4 register and list only), the M_ value and the COMP field width. INITARRAYCOMP
// loads sections 1 to 3 into the card and skips 4.
const std::vector<DictionaryRow>& shippedDictionary() {
    // The order within each section is what the reading of this computer fills by position.
    static const std::vector<DictionaryRow> rows = {
        // Hardware.
        {"Производитель", "MANUFACT", 1, 0, 254},
        {"BIOS", "BIOS_", 1, 0, 254},
        {"Материнская плата", "MBOARD", 1, 0, 254},
        {"Процессор", "CPU_", 1, 1, 254},
        {"Оперативная память", "MEMORY_", 1, 1, 254},
        {"Жесткие диски", "HDD_", 1, 0, 254},
        {"Логические диски", "LOGDISK", 1, 0, 254},
        {"Приводы CD/DVD", "CDROM_", 1, 0, 254},
        {"Видеоадаптеры", "VIDEO_", 1, 0, 254},
        {"Звуковые устройства", "SOUND_", 1, 0, 254},
        {"Сетевые адаптеры", "NETADAPT", 1, 0, 254},
        {"Монитор", "MONITOR_", 1, 0, 254},
        {"Клавиатура", "KEYBOARD", 1, 0, 254},
        {"Мышь", "MOUSE_", 1, 0, 254},
        // Operating system.
        {"Операционная система", "OS_NAME", 2, 1, 200},
        {"Версия и сборка ОС", "OS_VER", 2, 0, 100},
        {"Идентификатор ОС", "OS_ID", 2, 0, 100},
        {"Зарегистрированный пользователь", "OS_USER", 2, 0, 100},
        {"Системная папка", "OS_DIR", 2, 0, 200},
        {"Дата установки ОС", "OS_DATE", 2, 0, 10},
        {"Лицензия ОС", "OS_LIC", 2, 0, 4},
        {"Сетевое имя", "COMP_NAME", 2, 1, 100},
        {"Домен", "DOMAIN_", 2, 0, 200},
        {"IP-адрес", "IP_ADDR", 2, 1, 40},
        // Accounting.
        {"Инвентарный номер", "INV_N", 3, 1, 50},
        {"Системный блок", "S_BLOK", 3, 1, 100},
        {"Кабинет", "CABIN_", 3, 1, 4},
        {"Ответственный", "OTV_L", 3, 1, 4},
        {"Дата ввода в эксплуатацию", "D_VVOD", 3, 0, 10},
        // Register and list only.
        {"Дата считывания", "D_READ", 4, 0, 10},
    };
    return rows;
}

// Builds a fresh vector on each call. COMP is ID_ and M_, then one Character field per dictionary
// row with that row's width, then COUNT_, COMNT_ and the placement fields: 2 + 30 + 2 + 7 = 41
// fields. The dates read into COMP (OS_DATE, D_VVOD, D_READ) are therefore Character fields of
// width 10, not Date fields.
Structure shippedStructure(std::string_view alias) {
    Structure s;
    if (alias == "COMP") {
        s = {c("ID_", 11), n("M_", 1)};
        for (const auto& r : shippedDictionary()) {
            s.push_back(FieldDef{r.field, FieldType::Character, r.width, 0});
        }
        s.push_back(n("COUNT_", 6));
        s.push_back(c("COMNT_", 254));
        addPlanFields(s);
    } else if (alias == "SOFT") {
        s = {c("ID_COMP", 11), c("NAME_", 254), c("PUBLISH_", 254), c("ID_LIC", 4),
             d("DATE_"),       c("PATH_", 254), c("COMNT_", 254),   n("COUNT_", 6)};
    } else if (alias == "DOPO") {
        s = {c("ID_DEV", 11), n("M_", 1),       c("ID_T", 4),     c("ID_M", 4),
             c("INV_N", 50),  c("POST_", 200),  d("DATE_"),       c("CABIN_", 4),
             c("OTV_L", 4),   c("ID_COMP", 11), c("COMNT_", 254), n("COUNT_", 6)};
        addPlanFields(s);
    } else if (alias == "SRVC") {
        s = {c("ID_T", 4),    c("ID_COMP", 11), c("NAME_", 254), c("INV_N", 50),   d("DATE_"),
             c("ID_SRVC", 4), n("ISP_TYPE", 1), c("ISP_", 200),  c("DESCR_", 254), n("COUNT_", 6)};
    } else if (alias == "SSRVC" || alias == "DOPT" || alias == "SOTL" || alias == "SLIC") {
        // The four plain reference lists share one layout: a four-character code and a name.
        s = {c("ID_", 4), c("NAME_", 200)};
    } else if (alias == "DOPM") {
        s = {c("ID_", 4), c("ID_T", 4), c("NAME_", 200)};
    } else if (alias == "SCAB") {
        s = {c("ID_", 4), c("NAME_", 200), c("DESCR_", 254), n("SIZE_W", 4), n("SIZE_H", 4)};
    } else if (alias == "COMPSTRU") {
        s = {c("NAME_", 60), c("FIELD_", 10),   n("SECT_", 3),
             n("M_", 1),     n("WIDTH_COL", 5), n("NOM_COL", 3)};
    } else if (alias == "INI") {
        // The settings table holds only the password field, sized by kPasswordFieldWidth.
        s = {c("P_32", kPasswordFieldWidth)};
    } else {
        // The comparisons are exact, so any other alias throws, a lower-case one included.
        throw std::invalid_argument("no shipped table " + std::string(alias));
    }
    return s;
}

// Only COMP and DOPO hold placement fields, matched by exact name. For SCAB only the two size
// fields count, and any other alias or field gives false.
bool planField(std::string_view alias, std::string_view field) {
    if (alias == "COMP" || alias == "DOPO") {
        return std::any_of(placementFields().begin(), placementFields().end(),
                           [field](const FieldDef& f) { return f.name == field; });
    }
    return alias == "SCAB" && (field == "SIZE_W" || field == "SIZE_H");
}

// Every table is created first and only then opened, so the reserved records go into files that
// already have the shipped structure.
void writeShippedData(const fs::path& dataFolder) {
    fs::create_directories(dataFolder);
    for (const auto& t : dataTables()) {
        dbf::Workspace::create(dataFolder / t.file, shippedStructure(t.alias));
    }
    dbf::Workspace ws;
    // Appends the reserved record and closes the alias at once, so the next call can open its own
    // table in the same workspace. SCAB's reserved cabinet also gets a plan size of 400 by 300.
    const auto reserve = [&](const char* file, const char* alias, const char* name) {
        auto& tab = ws.open(dataFolder / file, alias);
        tab.appendBlank();
        tab.set("ID_", std::string(kReservedCode));
        tab.set("NAME_", std::string(name));
        if (std::string_view(alias) == "SCAB") {
            tab.set("SIZE_W", 400.0);
            tab.set("SIZE_H", 300.0);
        }
        ws.close(alias);
    };
    reserve("sotl.dbf", "SOTL", "(не назначен)");
    reserve("slic.dbf", "SLIC", "(не определена)");
    reserve("ssrvc.dbf", "SSRVC", "(не указан)");
    reserve("scab.dbf", "SCAB", "(не указан)");

    // One COMPSTRU record per dictionary row, in dictionary order, each with WIDTH_COL 0 and
    // NOM_COL 99.
    auto& dict = ws.open(dataFolder / "compstru.dbf", "COMPSTRU");
    for (const auto& r : shippedDictionary()) {
        dict.appendBlank();
        dict.set("NAME_", r.name);
        dict.set("FIELD_", r.field);
        dict.set("SECT_", static_cast<double>(r.section));
        dict.set("M_", static_cast<double>(r.shown));
        dict.set("WIDTH_COL", 0.0);
        dict.set("NOM_COL", 99.0);
    }
    ws.closeAll();
}

// The single record is appended blank, so P_32 is empty, which the header describes as no
// password.
void writeShippedIni(const fs::path& iniFile) {
    dbf::Workspace::create(iniFile, shippedStructure("INI"));
    dbf::Workspace ws;
    auto& ini = ws.open(iniFile, "INI");
    ini.appendBlank();
    ws.closeAll();
}

}  // namespace kvq::shell
