#pragma once
// The open computer card's own values: its rows by section, its programs, its identifier and
// what the save still has to write. The card owns one for as long as it is open; the reading
// of this computer and the executable scan fill it.
#include <string>
#include <vector>

#include "core/Context.h"

namespace kvq {

// How a card opens: in the portable mode on this computer (saved to a transfer file, then the
// program ends), on this computer read into a new record, or on the current COMP record.
enum class CardMode { Portable = 0, NewComputer = 1, Stored = 2 };

// One row of a card section: {caption, value text, COMP field name, reference code}.
struct CardRow {
    std::string caption;
    std::string value = " ";
    std::string field;
    std::string code;
    bool operator==(const CardRow&) const = default;
};

// One program of the card.
struct SoftRow {
    std::string name;
    std::string publisher;
    std::string licence;  // reference code of SLIC
    std::string installDate;
    std::string folder;
    // COMNT_ of the stored row it came from (rows of an import or a copy carry one); written
    // back by the save. None for a program found by the reading or the scan.
    std::string comment{};
    bool operator==(const SoftRow&) const = default;
};

struct CardState {
    std::vector<CardRow> ACOMPDATA;  // hardware
    std::vector<CardRow> ACOMPOS;    // operating system
    std::vector<CardRow> ACOMPUCH;   // accounting
    std::vector<SoftRow> ASOFT;      // the programs, as GridSoft shows them
    std::string IDCOMP;
    bool LSAVECOMP = false;
    bool LSAVESOFT = false;
};

// Makes a card the open one of the context while it lives (the error log lists its values).
class OpenCardScope {
  public:
    OpenCardScope(Context& ctx, const CardState& card) : ctx_(ctx), previous_(ctx.openCard) {
        ctx.openCard = &card;
    }
    ~OpenCardScope() {
        ctx_.openCard = previous_;
        if (ctx_.stateChanged) {
            ctx_.stateChanged();
        }
    }
    OpenCardScope(const OpenCardScope&) = delete;
    OpenCardScope& operator=(const OpenCardScope&) = delete;

  private:
    Context& ctx_;
    const CardState* previous_;
};

}  // namespace kvq
