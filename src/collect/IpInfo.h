#pragma once
// The IPv4 address recorded on the card of this computer.
#include <string>

#include "platform/net/HostNetwork.h"

namespace kvq::collect {

// The first address the resolver gives for this computer's host name, skipping loopback
// addresses (Debian maps the host name to 127.0.1.1); then the first address of an interface
// that is up and not loopback; else "0.0.0.0". Never fails.
std::string IPINFO(net::HostNetwork& network);

}  // namespace kvq::collect
