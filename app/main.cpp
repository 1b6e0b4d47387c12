// The program: the global error handler first, then the start of subsystem 4 and the main
// window of the run mode.
#include <QAbstractEventDispatcher>

#include <memory>
#include <string>
#include <vector>

#include "app/Actions.h"
#include "collect/ThisMachine.h"
#include "core/Context.h"
#include "platform/desktop/XdgDesktop.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/errors/gui/GuardedApplication.h"
#include "platform/system/System.h"
#include "register/gui/MainWin.h"
#include "shell/ErrorSections.h"
#include "shell/Startup.h"
#include "shell/TableCheck.h"
#include "shell/gui/Toolkit.h"
#include "shell/gui/WinSpl.h"
#include "ui/gui/QtDialogs.h"
#include "ui/gui/WindowFrame.h"

int main(int argc, char** argv) {
    kvq::sys::giveBackLargeBlocks();
    const std::filesystem::path exe = kvq::sys::executablePath();
    kvq::errors::ErrorHandler errors(
        {exe.parent_path() / "ErrorLog.htm", "Kestrova-VQ 2.7 (" + exe.string() + ")", 3});

    kvq::errors::GuardedApplication app(argc, argv);
    kvq::Context ctx;
    // Whenever the program waits for the user, the tables are exactly their records: the room
    // appends took ahead in a file is given back. A failure leaves only that room, which the
    // next opening cuts off.
    struct CommitWhenIdle {
        QMetaObject::Connection connection;
        ~CommitWhenIdle() { QObject::disconnect(connection); }  // before ctx goes
    } commitWhenIdle{QObject::connect(QAbstractEventDispatcher::instance(),
                                      &QAbstractEventDispatcher::aboutToBlock, [&ctx] {
                                          try {
                                              ctx.db.commit();
                                          } catch (const kvq::dbf::DbfError&) {
                                          }
                                      })};
    // The handler outlives ctx: its callbacks go before ctx does.
    struct Detach {
        kvq::errors::ErrorHandler& handler;
        ~Detach() {
            handler.setStopBox({});
            handler.setSections({});
        }
    } detach{errors};
    // The real services: boxes, the desktop, the clock (Context's default) and this machine's
    // object queries, uninstall keys and network for the reading.
    ctx.dialogs = std::make_unique<kvq::ui::QtDialogs>(ctx.ACLR);
    ctx.desktop = std::make_unique<kvq::desktop::XdgDesktop>();
    kvq::collect::useThisMachine(ctx);
    errors.setStopBox([&ctx](const std::string& text) { ctx.dialogs->stop(ctx.CNAMEAPP, text); });
    errors.setExplain(&kvq::shell::fatalText);
    kvq::shell::keepErrorSectionsCurrent(ctx, errors);

    kvq::shell::StartupEnvironment env;
    for (int i = 1; i < argc; ++i) {
        env.args.emplace_back(argv[i]);
    }
    env.executable = exe;
    env.tempFolder = kvq::sys::systemTempFolder();
    env.hostName = kvq::sys::networkName();

    std::unique_ptr<kvq::sys::SingleInstance> instance;
    if (!kvq::shell::claimSingleInstance(ctx, env, instance)) {
        return 0;
    }
    kvq::shell::applyToolkitSettings(app);
    const kvq::shell::RunMode mode =
        kvq::shell::startUp(ctx, env, [](kvq::Context& c) { kvq::ui::SETMENUTHEMES(c.ACLRRGB); });
    // Again, so that the entry made ahead for a fatal signal shows the values of this run.
    errors.refreshSignalEntry();

    int code = 0;
    if (mode == kvq::shell::RunMode::Workstation) {
        code = kvq::reg::RSTR(ctx, env.firstArgument(), kvq::makeMainActions());
    } else if (mode == kvq::shell::RunMode::Portable) {
        code = kvq::shell::runPortable(ctx, kvq::portableCard);
    }
    ctx.db.closeAll();
    return code;
}
