/*
 * Sets up the register state the fault tests act on. startOn runs the installation's start-up with
 * a fixed clock, so dated values repeat, and opens the workstation's tables. storeComputers writes
 * a cabinet, two computers and the rows tied to the first. saveCard fills a card and saves it
 * through SAVEKART. saveCard needs a context already started by startOn.
 */
#include "faults/support/Register.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "card/Card.h"
#include "card/CardSave.h"
#include "register/Start.h"

namespace kvq::test {

void startOn(Context& ctx, const Installation& in, bool portable) {
    in.prepare(ctx);
    ctx.clock = std::make_unique<FixedClock>(LocalTime{dbf::Date{2024, 2, 14}, 37815470});
    // Skipped when portable; any outcome other than Work throws, so a caller never gets a context
    // with the tables unopened.
    if (!portable && reg::startWork(ctx, "", {}) != reg::StartOutcome::Work) {
        throw std::runtime_error("the tables did not open");
    }
}

void storeComputers(const Installation& in) {
    Context ctx;
    startOn(ctx, in);
    dbf::Table& scab = ctx.db.table("SCAB");
    scab.appendBlank();
    scab.set("ID_", std::string("0001"));
    scab.set("NAME_", std::string("Room 1"));
    scab.set("SIZE_W", 400.0);
    scab.set("SIZE_H", 300.0);
    dbf::Table& comp = ctx.db.table("COMP");
    for (const char* id : {kStoredComputer, "c4000000002"}) {
        comp.appendBlank();
        comp.set("ID_", std::string(id));
        comp.set("COMP_NAME", "name of " + std::string(id));
        comp.set("CABIN_", std::string("0001"));
        comp.set("COUNT_", 1.0);
        comp.set("M_", 0.0);
    }
    // Each row is tied to kStoredComputer; DOPO keeps its text in COMNT_, the other tables in
    // NAME_.
    const auto rows = [&](const std::string& alias, const std::vector<std::string>& names) {
        dbf::Table& t = ctx.db.table(alias);
        for (const std::string& name : names) {
            t.appendBlank();
            t.set("ID_COMP", std::string(kStoredComputer));
            t.set(alias == "DOPO" ? "COMNT_" : "NAME_", name);
        }
    };
    rows("SOFT", {"Alpha", "Beta", "Gamma"});
    rows("DOPO", {"printer"});
    rows("SRVC", {"repair", "cleaning"});
}

void saveCard(Context& ctx, CardMode mode) {
    if (mode == CardMode::Stored) {
        dbf::Table& comp = ctx.db.select("COMP");
        // Positions COMP on the first stored computer before the card is prepared.
        comp.locate([](const dbf::Table& t) { return t.getTrimmed("ID_") == kStoredComputer; });
    }
    auto card = card::prepareCard(ctx, mode);
    if (!card) {
        throw std::runtime_error("no card");
    }
    // afterReading runs only for the modes that read the machine, not for a stored computer.
    if (mode != CardMode::Stored) {
        card::afterReading(*card);
    }
    int n = 0;
    for (auto* rows : {&card->ACOMPDATA, &card->ACOMPOS, &card->ACOMPUCH}) {
        for (CardRow& row : *rows) {
            // CABIN_, OTV_L and OS_LIC keep their values. Every other row is numbered across the
            // three grids in order, e.g. the first such row gets "saved 1" and the next "saved 2".
            if (row.field != "CABIN_" && row.field != "OTV_L" && row.field != "OS_LIC") {
                row.value = "saved " + std::to_string(++n);
            }
        }
    }
    card->ASOFT = {{"Editor", "Editors Ltd", "0000", "01.02.2024", "/opt/editor"},
                   {"Viewer", "Viewers", "0000", "02.02.2024", "/opt/viewer"}};
    card->LSAVECOMP = card->LSAVESOFT = true;
    card::SAVEKART(ctx, *card, "saved comment");
}

}  // namespace kvq::test
