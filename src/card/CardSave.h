#pragma once
// Saving a card: the computer's COMP record and its SOFT rows, and in the portable mode the
// transfer file made of the working copies.
#include <filesystem>
#include <optional>
#include <string>

#include "card/Card.h"
#include "core/Context.h"

namespace kvq::card {

enum class SaveOutcome {
    Stored,      // NewComputer and Stored: written to the tables
    Exported,    // Portable: the transfer file is written and checked, the working copies erased
    Refused,     // nothing written (a stop box said why)
    NotExported  // Portable: the tables are written but the transfer file is not; the working
                 // copies stay and are open again, the card stays open for another try
};

// The members of a transfer file, in their order.
inline constexpr const char* kTransferMembers[] = {"compa.dbf", "softa.dbf", "dopoa.dbf"};

// SAVEKART. `comment` is the text of txtComent. The Portable and NewComputer cards create the
// computer's record the first time (the card then carries its identifier in IDCOMP); a Stored
// card writes the record it was opened on, found by its identifier. When the programs changed, the
// computer's SOFT rows are replaced by them (SAVESOFT). Every record is built first and written
// whole, under a journal that the next start uses to undo a save a crash cut short. Shows the box
// of the outcome.
SaveOutcome SAVEKART(Context& ctx, Card& card, const std::string& comment);

// The end of a portable run without a transfer file (the reading cancelled, the card closed):
// closes the computer tables and erases the working copies, unless a transfer file that could
// not be written left the computer in them (they stay for the user, as the save said).
void endPortableRun(Context& ctx);

// PATHPXW + network name + "_" + identifier + ".pxw".
std::filesystem::path transferFileName(const Context& ctx, const std::string& identifier);

struct TransferResult {
    bool ok = false;
    std::string error;
    bool diskFull = false;  // the medium had no room for the file
};

// Writes the transfer file from the working copies in PATHDATA (the tables closed) and reads it
// back: the comment must be the identifier and every member must give back the bytes of its
// working copy. A file that fails the check is removed.
TransferResult writeTransferFile(const Context& ctx, const std::filesystem::path& file,
                                 const std::string& identifier);

}  // namespace kvq::card
