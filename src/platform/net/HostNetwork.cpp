/*
 * Answers HostNetwork's questions from the C library: the host name via sys::networkName, IPv4
 * lookups via getaddrinfo and the interface list via getifaddrs, each list freed by a unique_ptr
 * on every return path.
 */
#include "platform/net/HostNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/system/System.h"

namespace kvq::net {

namespace {

Ipv4 bytesOf(const sockaddr* sa) {
    Ipv4 a{};
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    // s_addr is already in network order, so copying its bytes in memory order puts the first
    // octet first.
    std::memcpy(a.data(), &in->sin_addr.s_addr, 4);
    return a;
}

}  // namespace

std::optional<std::string> LinuxNetwork::hostName() {
    std::string name = sys::networkName();
    // An empty name counts as unavailable.
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

std::vector<Ipv4> LinuxNetwork::resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // SOCK_STREAM keeps getaddrinfo from repeating each address once per socket type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) {
        return {};
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
    std::vector<Ipv4> out;
    for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
            out.push_back(bytesOf(ai->ai_addr));
        }
    }
    return out;
}

std::vector<Interface> LinuxNetwork::interfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> guard(list, freeifaddrs);
    std::vector<Interface> out;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // Only IPv4 entries are kept; an interface with several addresses appears once per
        // address.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        out.push_back({i->ifa_name ? i->ifa_name : "", (i->ifa_flags & IFF_UP) != 0,
                       (i->ifa_flags & IFF_LOOPBACK) != 0, bytesOf(i->ifa_addr)});
    }
    return out;
}

std::string addressText(const Ipv4& a) {
    // Each byte as decimal: {192, 168, 0, 1} gives 192.168.0.1.
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

}  // namespace kvq::net
