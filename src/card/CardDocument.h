#pragma once
// The card document: the RTF template BLANK/kartcomp.rtf filled with what the open card shows,
// written to KART/<computer>.rtf and opened with the desktop's program.
#include <filesystem>
#include <string>
#include <vector>

#include "card/Card.h"
#include "core/Context.h"

namespace kvq::card {

// The tags known to the document: the fifteen fixed ones, then the field names of the card
// rows in card order.
std::vector<std::string> documentTags(const Card& card);

// The document's name: this computer's network name, or the stored COMP_NAME of a Stored card,
// made safe as one file name (the identifier, or "computer", when nothing is left).
std::string documentName(const Context& ctx, const Card& card);

// The document text from a template whose tags the tag cleaner has already reduced. Every
// value is RTF-escaped and goes in as it is: no later tag is looked for inside it.
std::string fillCardDocument(const Context& ctx, const Card& card, const std::string& cleaned,
                             const std::string& comment);

// KARTCREATERTF. `comment` is the text of txtComent. Returns the document's path when it was
// written (and handed to the desktop); empty after a box that says why not, or when the tag
// cleaner refused the template.
std::filesystem::path KARTCREATERTF(Context& ctx, const Card& card, const std::string& comment);

}  // namespace kvq::card
