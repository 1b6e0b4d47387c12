#include "shell/Startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/files/GroupReplace.h"
#include "platform/files/TempNames.h"
#include "platform/system/Cause.h"
#include "platform/system/DriveType.h"
#include "platform/system/System.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"
#include "shell/Tables.h"

namespace kvq::shell {

namespace fs = std::filesystem;

namespace {

// Creates one level of folder when it is missing; says so when it cannot be had.
bool ensureFolder(Context& ctx, const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        return true;
    }
    fs::create_directory(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "Не удалось создать папку " + dir.string() + ": " +
                              (ec ? sys::causeWords(ec) : std::string("имя занято файлом")));
        return false;
    }
    return true;
}

fs::path privateTemp(const StartupEnvironment& env) {
    return env.tempFolder / ("nbj-" + std::to_string(geteuid()));
}

}  // namespace

bool claimSingleInstance(Context& ctx, const StartupEnvironment& env,
                         std::unique_ptr<sys::SingleInstance>& hold) {
    auto lock = std::make_unique<sys::SingleInstance>(env.executable);
    switch (lock->state()) {
        case sys::SingleInstance::State::Acquired:
            hold = std::move(lock);
            return true;
        case sys::SingleInstance::State::AlreadyRunning:
            ctx.dialogs->stop("Stop", "Program Already Running");
            return false;
        case sys::SingleInstance::State::Failed:
            break;
    }
    ctx.dialogs->stop(ctx.CNAMEAPP,
                      "Не удалось проверить, запущена ли программа: " + lock->error());
    return false;
}

int GETDRIVETYPE(const std::string& root, const fs::path& mountRoot) {
    return sys::DriveTypeProbe(mountRoot).type(root);
}

bool wantsErrorLogNotice(const std::string& firstArgument) {
    const std::string a = text::trim(firstArgument);
    return a == "d" || a == "D";
}

RunMode startUp(Context& ctx, const StartupEnvironment& env,
                const std::function<void(Context&)>& menus) {
    // Table engine: deleted records are invisible to every pass. Dates are always
    // "dd.mm.yyyy" and = compares exactly; both are fixed in the engine.
    ctx.db.setHideDeleted(true);

    if (wantsErrorLogNotice(env.firstArgument())) {
        ctx.dialogs->information("Внимание", "Ведется запись журнала ошибок \"ErrorLog.htm\"");
    }

    // Process-wide values.
    ctx.CNAMEAPP = "Kestrova-VQ";
    ctx.CVER = "2.7";
    ctx.setProgramFolder(env.executable.parent_path());
    ctx.PATHTMP = privateTemp(env);
    ctx.COMPNAME = text::trim(env.hostName);
    ctx.ACLR = {Rgb{245, 245, 245}, Rgb{220, 220, 220}, Rgb{164, 164, 164}};
    ctx.CLRMAIN = {200, 200, 200};
    ctx.ACLRRGB = {15790320, 15790320, 12500670};
    ctx.APPTYPE = AppType::Unset;

    ctx.insertMode = true;

    // Folders. The scratch folder belongs to this user alone.
    std::string error;
    if (sys::privateFolder(env.tempFolder, "nbj", error).empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Нельзя использовать временную папку " + error);
        return RunMode::Quit;
    }
    for (const fs::path* dir : {&ctx.PATHRPT, &ctx.PATHPXW, &ctx.PATHBACK}) {
        if (!ensureFolder(ctx, *dir)) {
            return RunMode::Quit;
        }
    }
    for (const fs::path* dir : {&ctx.PATHDATA, &ctx.PATHBLANK}) {
        std::error_code ec;
        if (!fs::is_directory(*dir, ec)) {
            ctx.dialogs->stop(ctx.CNAMEAPP, "Не найдена папка " + dir->string() +
                                                ". Программа не установлена полностью.");
            return RunMode::Quit;
        }
    }

    // A replacement of tables that a crashed run left part way is finished first: its new
    // tables are among the temporary files removed next.
    if (std::string why; !files::finishGroupReplace(ctx.PATHDATA, why)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось завершить прерванную замену таблиц в папке " +
                                            ctx.PATHDATA.string() + ": " + why);
        return RunMode::Quit;
    }
    // What a crashed run left half-written: only names of the program's own temporary files.
    // The plans are written under the report folder's CAB, whatever PATHCAB says at start.
    for (const fs::path& dir :
         {ctx.PATHAPP, ctx.PATHDATA, ctx.PATHPXW, ctx.PATHRPT, ctx.PATHBACK, ctx.PATHCAB,
          ctx.PATHRPT / "CAB", ctx.PATHAPP / "KART", ctx.PATHTMP}) {
        files::removeOwnLeftovers(dir);
    }
    // A card save a crash cut short is undone before anything reads the tables, the backup
    // window of "V" included.
    if (!shell::rollBackUnfinishedSave(ctx)) {
        return RunMode::Quit;
    }

    if (menus) {
        menus(ctx);
    }

    // Run mode: a fixed disk is the workstation, anything else the portable collector.
    if (GETDRIVETYPE(ctx.PATHAPP.string(), env.mountRoot) == sys::DriveFixed) {
        ctx.APPTYPE = AppType::Workstation;
        return RunMode::Workstation;
    }
    ctx.APPTYPE = AppType::Portable;
    if (!OPENAPPDATA(ctx, ctx.PATHDATA)) {
        return RunMode::Quit;
    }
    return RunMode::Portable;
}

}  // namespace kvq::shell
