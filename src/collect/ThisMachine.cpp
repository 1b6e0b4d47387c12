/*
 * Services the context already holds are kept. Each empty one is filled with this machine's
 * locator, registry or network, the first two read below machineRoot.
 */
#include "collect/ThisMachine.h"

#include <memory>

#include "platform/net/HostNetwork.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/LinuxSystem.h"

namespace kvq::collect {

void useThisMachine(Context& ctx) {
    if (!ctx.wmi) {
        ctx.wmi = std::make_unique<sysinfo::LinuxLocator>(ctx.machineRoot);
    }
    if (!ctx.registry) {
        ctx.registry =
            std::make_unique<registry::Registry>(registry::linuxRegistry(ctx.machineRoot));
    }
    if (!ctx.network) {
        ctx.network = std::make_unique<net::LinuxNetwork>();
    }
}

}  // namespace kvq::collect
