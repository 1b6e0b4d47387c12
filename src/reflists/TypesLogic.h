#pragma once
// What the equipment types and models window does to DOPT and DOPM.
#include <optional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "reflists/EditSupport.h"

namespace kvq::reflists {

// A row of the models list: the trimmed model name and its code.
struct ModelRow {
    std::string name;
    std::string code;
    bool operator==(const ModelRow&) const = default;
};

// The models list of the window and its selected row (-1: none).
struct ModelsList {
    std::vector<ModelRow> rows;
    int selected = -1;
    const ModelRow* current() const {
        return selected >= 0 && selected < static_cast<int>(rows.size()) ? &rows[selected]
                                                                         : nullptr;
    }
};

// Code of the current type (DOPT's current record), or nothing when no type is current.
std::optional<std::string> currentTypeCode(Context& ctx);

// The models of the current type in DOPM record order, none selected.
ModelsList DOPTCHANGE(Context& ctx);

// Adds a type or edits the current type; a new type becomes current. True when something was
// stored.
bool EDITDOPT(Context& ctx, EditMode mode);

// Adds a model to the current type (appended to the list) or renames the selected model. True
// when something was stored.
bool EDITDOPM(Context& ctx, EditMode mode, ModelsList& models);

// Deletes the current type after the question, unless it still has models. True when deleted.
bool DOPTDEL(Context& ctx);

// Deletes the selected model after the question and reloads the list. True when deleted.
bool DOPMDEL(Context& ctx, ModelsList& models);

}  // namespace kvq::reflists
