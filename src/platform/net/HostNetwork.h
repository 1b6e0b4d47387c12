#pragma once
// This computer's host name and IPv4 addresses: from the resolver and the interfaces.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvq::net {

using Ipv4 = std::array<std::uint8_t, 4>;  // network order, first byte first

struct Interface {
    std::string name;
    bool up = false;
    bool loopback = false;
    Ipv4 address{};
};

class HostNetwork {
  public:
    virtual ~HostNetwork() = default;
    // The host name in its short form (up to the first point); nothing when unavailable.
    virtual std::optional<std::string> hostName() = 0;
    // The IPv4 addresses the resolver gives for a name, in its order; empty when it cannot
    // resolve it.
    virtual std::vector<Ipv4> resolve(const std::string& name) = 0;
    // The IPv4 addresses of the interfaces, in the system's order.
    virtual std::vector<Interface> interfaces() = 0;
};

// gethostname, getaddrinfo and getifaddrs.
class LinuxNetwork : public HostNetwork {
  public:
    std::optional<std::string> hostName() override;
    std::vector<Ipv4> resolve(const std::string& name) override;
    std::vector<Interface> interfaces() override;
};

// Answers set by hand, for tests.
class FixedNetwork : public HostNetwork {
  public:
    std::optional<std::string> name;
    std::vector<Ipv4> resolved;  // the answer for name
    std::vector<Interface> ifaces;
    std::vector<std::string> asked;  // names given to resolve

    std::optional<std::string> hostName() override { return name; }
    std::vector<Ipv4> resolve(const std::string& n) override {
        asked.push_back(n);
        return n == name ? resolved : std::vector<Ipv4>{};
    }
    std::vector<Interface> interfaces() override { return ifaces; }
};

// "%i.%i.%i.%i" of the four bytes.
std::string addressText(const Ipv4& a);

}  // namespace kvq::net
