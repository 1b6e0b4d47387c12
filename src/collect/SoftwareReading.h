#pragma once
// Installed programs from the uninstall keys of the local machine's registry.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CardState.h"
#include "core/Context.h"

namespace kvq::collect {

// True when this process is a 32-bit process on a 64-bit system.
bool ISWOW64VQ(const registry::Registry& reg);
// Opens a key for reading (query values, enumerate sub-keys, notify; with the 64-bit view when
// ISWOW64VQ); nullptr when it cannot be opened.
std::unique_ptr<registry::Key> OPENREGKEY(const registry::Registry& reg, registry::Root root,
                                          std::string_view path);
// The value's text, or empty text when the key is not open or has no such value.
std::string READREGVAR(const registry::Key* key, std::string_view valueName);
// Opens the key, reads the one value and closes the key.
std::string GETREGVAR(const registry::Registry& reg, registry::Root root, std::string_view path,
                      std::string_view valueName);
// The name of the sub-key at a 0-based index, read into a buffer of 128 bytes; 0 on success.
long REGENUMKEY(const registry::Key& key, size_t index, std::string& name);

// Appends the acceptable programs of one uninstall key that are not in the list yet to
// `programs` and returns it. Install folders are looked up below ctx.machineRoot. The registry
// is ctx.registry (this machine's when empty).
std::vector<SoftRow>& READSOFT(Context& ctx, std::vector<SoftRow>& programs,
                               std::string_view keyPath);

}  // namespace kvq::collect
