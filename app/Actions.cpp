// Each subsystem adds its line here; no window of src/ fills the table itself.
#include "app/Actions.h"

#include "backup/gui/FrmBK.h"
#include "card/gui/WinKart.h"
#include "equipment/gui/WinDev.h"
#include "plans/gui/CabinetPicker.h"
#include "reflists/gui/WinCabin.h"
#include "reflists/gui/WinDO.h"
#include "reflists/gui/WinSpis.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"
#include "reports/gui/FrmSpis.h"
#include "service/gui/WinSrvc.h"
#include "shell/Import.h"
#include "shell/Password.h"
#include "shell/gui/WinAbout.h"

namespace kvq {

// Fills one reg::MainActions field per menu action. Most fields take the subsystem's function as
// it stands. KARTC, COPYOLDVER and REPCOMPH get lambdas that turn reg::ListCallbacks into the
// arguments the card, shell and report functions take.
reg::MainActions makeMainActions() {
    reg::MainActions a;
    a.SPRSPIS = reflists::SPRSPIS;
    a.SPRDOPOB = reflists::SPRDOPOB;
    a.SPRCABIN = reflists::SPRCABIN;
    a.KARTC = [](Context& ctx, CardMode mode, const reg::ListCallbacks& list) {
        // The card gets the list's refresh callback unchanged. Its second callback adds exactly
        // one to the count each time it is called. When the list has no addToCount, that callback
        // does nothing.
        card::KARTC(ctx, mode, {list.refreshList, [add = list.addToCount] {
                                    if (add) {
                                        add(1);
                                    }
                                }});
    };
    a.COPYOLDVER = [](Context& ctx, const reg::ListCallbacks& list) {
        // After the old version's data is copied, the list is refreshed and then record 1 is
        // selected. Each step runs only if its callback is set.
        shell::COPYOLDVER(ctx, [&list] {
            if (list.refreshList) {
                list.refreshList();
            }
            if (list.selectRecord) {
                list.selectRecord(1);
            }
        });
    };
    a.REPCOMPH = [](Context& ctx, const std::string& name, const reg::ListCallbacks& list) {
        // The report gets only the list's refresh callback; the other list callbacks are not
        // passed on.
        reports::REPCOMPH(ctx, name, list.refreshList);
    };
    a.REPKESTROVAH = reports::REPKESTROVAH;
    a.REPCOMPDOPO = reports::REPCOMPDOPO;
    a.REPOSH = reports::REPOSH;
    a.REPSOFTH = reports::REPSOFTH;
    a.REPSOFTCOMPH = reports::REPSOFTCOMPH;
    a.REPSOFTLICH = reports::REPSOFTLICH;
    a.DOPDEVICE = equipment::DOPDEVICE;
    a.SERVISECD = service::SERVISECD;
    a.BROWSEARHIV = backup::BROWSEARHIV;
    a.PLANCABINET = plans::PLANCABINET;
    a.SETLOGIN = shell::SETLOGIN;
    a.ABOUTPROG = shell::ABOUTPROG;
    return a;
}

// The card opened at start-up gets an empty callback set, because in this mode no list waits for a
// refresh or a count.
void portableCard(Context& ctx, CardMode mode) {
    card::KARTC(ctx, mode, {});
}

}  // namespace kvq
