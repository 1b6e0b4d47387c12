/*
 * Picks the IPv4 address for the card. It tries the resolver's addresses for the host name first,
 * then the interface addresses, and skips any loopback address.
 */
#include "collect/IpInfo.h"

namespace kvq::collect {

namespace {

// Any address whose first byte is 127 counts, not only the single usual loopback address.
bool isLoopback(const net::Ipv4& a) {
    return a[0] == 127;
}

}  // namespace

std::string IPINFO(net::HostNetwork& network) {
    if (const auto name = network.hostName(); name && !name->empty()) {
        for (const auto& a : network.resolve(*name)) {
            if (!isLoopback(a)) {
                return net::addressText(a);
            }
        }
    }
    for (const auto& i : network.interfaces()) {
        if (i.up && !i.loopback && !isLoopback(i.address)) {
            return net::addressText(i.address);
        }
    }
    return "0.0.0.0";
}

}  // namespace kvq::collect
