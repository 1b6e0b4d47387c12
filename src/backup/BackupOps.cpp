#include "backup/BackupOps.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "backup/BackupNames.h"
#include "common/Container.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/files/GroupReplace.h"
#include "platform/files/KeepAside.h"
#include "platform/files/ScratchFolder.h"
#include "platform/system/Cause.h"
#include "platform/text/TextUtil.h"
#include "shell/ShippedTables.h"
#include "shell/TableCheck.h"
#include "shell/Tables.h"

namespace kvq::backup {

namespace fs = std::filesystem;

namespace {

const std::string kNoName = "Отсутствует наименование резервной копии.";
const std::string kNotListable =
    "Наименование резервной копии не может содержать запятую или непарную кавычку.";
const std::string kNoArchive = "Отсутствует файл акрхивной копии";
const std::string kDone = "Операция завешена";
const std::string kTablesLost =
    "Таблицы данных не удалось открыть снова. Работа программы будет завершена.";

bool hasExtension(const fs::path& p, std::string_view ext) {
    return text::equalNoCaseAscii(p.extension().string(), ext);
}

// The data folder's files in name order: the same folder gives the same archive.
std::vector<fs::path> dataFiles(const fs::path& data) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec)) {
        std::error_code fe;
        if (e.is_regular_file(fe) && !e.path().filename().string().starts_with('.')) {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

// Opens the tables for the run (the start's opening, with its stop box when it cannot).
bool opened(Context& ctx) {
    if (shell::OPENAPPDATA(ctx, ctx.PATHDATA)) {
        // The filter of the computer list went with the old tables.
        ctx.CABOTLFILTER.clear();
        return true;
    }
    return false;
}

// Opens the tables again. False when they were open before (or must be now) and cannot be.
bool reopen(Context& ctx, bool mustOpen) {
    if (opened(ctx)) {
        return true;
    }
    if (mustOpen) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kTablesLost);
    }
    return !mustOpen;
}

// The file a restored table replaces: the one of that name in any letter case, else the
// shipped table of that name, else the name as it stands in the archive.
fs::path targetOf(const fs::path& data, const std::string& member) {
    if (fs::path found = files::findNoCase(data, member); !found.empty()) {
        return found;
    }
    for (const auto& t : shell::dataTables()) {
        if (text::equalNoCaseAscii(t.file, member)) {
            return data / t.file;
        }
    }
    return data / member;
}

}  // namespace

CreateResult createBackup(Context& ctx, const fs::path& folder, const std::string& typedName) {
    const fs::path archive = newArchivePath(ctx, folder);
    const std::vector<fs::path> members = dataFiles(ctx.PATHDATA);
    if (text::trim(typedName).empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kNoName);
        return {};
    }
    if (!nameCanBeListed(typedName, ctx.CNAMEAPP)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kNotListable);
        return {};
    }
    const bool wereOpen = ctx.db.isOpen("COMP");
    ctx.db.closeAll();
    std::error_code ec;
    fs::create_directories(ctx.PATHTMP, ec);
    const common::MergeResult merged = common::MERGEFILE(ctx.PATHTMP, archive, members, true,
                                                         backupComment(typedName, ctx.CNAMEAPP));
    if (!reopen(ctx, wereOpen)) {
        return {Outcome::TablesLost, {}};
    }
    if (!merged) {
        ctx.dialogs->stop(ctx.CNAMEAPP, merged.diskFull
                                            ? files::diskFullText(merged.file.string(),
                                                                  "резервная копия не создана")
                                            : "Резервная копия не создана: " + merged.error);
        return {Outcome::Failed, {}};
    }
    const LocalTime now = ctx.clock->now();
    const long s = now.millisecondsOfDay / 1000;
    char time[64];
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return {Outcome::Done, {typedName, now.date.toText(), time, archive}};
}

Outcome deleteBackup(Context& ctx, const BackupRow& row) {
    if (!ctx.dialogs->okCancel(ctx.CNAMEAPP, "Удаление резервной копии \n\r" + row.name)) {
        return Outcome::Refused;
    }
    std::error_code ec;
    if (!fs::remove(row.path, ec) || ec) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось удалить файл резервной копии " +
                                            row.path.string() + sys::reasonLine(ec));
        return Outcome::Failed;
    }
    return Outcome::Done;
}

std::optional<std::string> checkExtracted(const fs::path& archive, const fs::path& extracted) {
    std::ifstream in(archive, std::ios::binary);
    const auto d = common::readDescriptorLength(in);
    const auto entries = d ? common::READDESCR(in, *d) : std::nullopt;
    if (!entries) {
        return "файл не является резервной копией или повреждён";
    }
    bool anyTable = false;
    for (size_t i = 1; i < entries->size(); ++i) {
        const std::string& name = (*entries)[i].name;
        for (size_t j = 1; j < i; ++j) {
            if (text::equalNoCaseAscii(text::rtrim((*entries)[j].name), text::rtrim(name))) {
                return "в копии два файла с именем " + name;
            }
        }
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
            return "в копии есть файл с управляющим знаком в имени";
        }
        const fs::path file = extracted / name;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            return "в копии нет файла " + name;
        }
        if (!hasExtension(name, ".dbf")) {
            continue;
        }
        anyTable = true;
        // A data table must open as the program's own opening requires: sound, with every field
        // the program needs.
        std::string_view alias;
        for (const auto& t : shell::dataTables()) {
            if (text::equalNoCaseAscii(t.file, name)) {
                alias = t.alias;
            }
        }
        dbf::Workspace probe;
        dbf::Table* t = probe.tryOpen(file, "PROBE", dbf::Access::SharedReadOnly);
        if (t == nullptr || t->damaged()) {
            return "таблица " + name + " в копии повреждена";
        }
        if (const std::string fault = shell::fieldFault(*t, alias); !fault.empty()) {
            return "таблица " + name + " в копии не подходит программе: " + fault;
        }
    }
    if (!anyTable) {
        return "в копии нет ни одной таблицы";
    }
    return std::nullopt;
}

Outcome restoreBackup(Context& ctx, const BackupRow* row,
                      const std::function<void()>& letEventsRun) {
    if (row == nullptr || row->path.empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, kNoArchive);
        return Outcome::Refused;
    }
    if (!ctx.dialogs->okCancel(ctx.CNAMEAPP, "Восстановление данных из копии \n\r" + row->name)) {
        return Outcome::Refused;
    }
    if (letEventsRun) {
        letEventsRun();
    }
    const bool wereOpen = ctx.db.isOpen("COMP");
    ctx.db.closeAll();

    // Everything is read and checked in a private folder before any table is touched.
    std::string refusal;
    fs::path noRoom;  // the file a full disk had no room for
    bool putBack = true;
    bool reopened = false;
    {
        files::ScratchFolder scratch(ctx.PATHTMP, "restore-");
        if (scratch.path().empty()) {
            refusal = "не удалось создать папку для распаковки в " + ctx.PATHTMP.string() +
                      sys::becauseOf(scratch.error());
        } else if (const common::ExtractResult r =
                       common::EXTRFILE(row->path, std::nullopt, true, scratch.path());
                   !r) {
            switch (r.status) {
                case common::ExtractStatus::BadMember:
                    refusal = "файл " + r.member + " в копии повреждён";
                    break;
                case common::ExtractStatus::WriteFailed:
                    refusal = "не удалось распаковать копию в " + scratch.path().string() +
                              sys::becauseOf(r.cause);
                    if (r.diskFull) {
                        noRoom = scratch.path() / r.member;
                    }
                    break;
                default:
                    refusal = "файл не является резервной копией или повреждён";
                    break;
            }
        } else if (auto why = checkExtracted(row->path, scratch.path())) {
            refusal = *why;
        } else {
            // Every table is copied beside its target (the scratch folder may lie on another
            // file system), then all are renamed over their targets as one group, which a start
            // after a crash finishes. The old tables stay aside until all are in, for a rename
            // that fails.
            files::KeepAside kept(ctx.PATHTMP);
            files::GroupReplace group(ctx.PATHDATA);
            std::vector<std::pair<fs::path, fs::path>> moves;
            for (const fs::path& member : files::listNoCase(scratch.path(), ".dbf")) {
                moves.emplace_back(member, targetOf(ctx.PATHDATA, member.filename().string()));
            }
            std::string error;
            std::error_code cause;
            const auto tellFull = [&](const fs::path& file) {
                if (files::isDiskFull(cause)) {
                    noRoom = file;
                }
            };
            for (const auto& [from, to] : moves) {
                if (!kept.keep(to, error, &cause)) {
                    refusal = "не удалось сохранить таблицу " + to.string() + ": " + error;
                    tellFull(to);
                    break;
                }
            }
            for (const auto& [from, to] : moves) {
                if (!refusal.empty()) {
                    break;
                }
                if (!group.stage(from, to, error, &cause)) {
                    refusal = "не удалось заменить таблицу " + to.string() + ": " + error;
                    tellFull(to);
                }
            }
            // Until the renames nothing of DATA has changed: nothing is put back.
            const bool renamed = refusal.empty();
            if (refusal.empty() && !group.commit(error, &cause)) {
                refusal = "не удалось заменить таблицы: " + error;
                tellFull(ctx.PATHDATA / files::kGroupReplaceJournal);
            }
            // The old tables go only once the new ones open as the program opens them.
            if (refusal.empty() && !opened(ctx)) {
                refusal = "таблицы из копии не удалось открыть";
            }
            if (refusal.empty()) {
                kept.commit();
                for (const fs::path& cdx : files::listNoCase(ctx.PATHDATA, ".cdx")) {
                    std::error_code ec;
                    fs::remove(cdx, ec);
                }
                reopened = true;
            } else {
                ctx.db.closeAll();
                if (renamed) {
                    putBack = kept.restore();
                } else {
                    kept.commit();
                }
            }
        }
    }

    if (!refusal.empty()) {
        // At a start before work no table was open, and none is opened for nothing.
        if (wereOpen && !reopen(ctx, true)) {
            return Outcome::TablesLost;
        }
        const std::string why =
            noRoom.empty() ? "Данные не восстановлены: " + refusal + "."
                           : files::diskFullText(noRoom.string(), "данные не восстановлены");
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          why + (putBack ? "\nТаблицы остались без изменений."
                                         : "\nПрежние таблицы не удалось вернуть на место."));
        return Outcome::Failed;
    }
    if (!reopened && !reopen(ctx, true)) {
        return Outcome::TablesLost;
    }
    ctx.dialogs->information(ctx.CNAMEAPP, kDone);
    return Outcome::Done;
}

}  // namespace kvq::backup
