/*
 * Checks the network layer: addressText formatting of Ipv4 values, then a LinuxNetwork run against
 * the real host for its name, name resolution and interfaces.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/HostNetwork.h"

using namespace kvq::net;

TEST(NetAddressText, DottedDecimalWithoutFill) {
    struct Case {
        Ipv4 a;
        const char* text;
    };
    for (const auto& c :
         {Case{{10, 0, 0, 5}, "10.0.0.5"}, Case{{255, 255, 255, 255}, "255.255.255.255"},
          Case{{0, 0, 0, 0}, "0.0.0.0"}, Case{{192, 168, 100, 1}, "192.168.100.1"}}) {
        EXPECT_EQ(addressText(c.a), c.text);
    }
}

TEST(NetLinux, ThisMachine) {
    LinuxNetwork n;
    const auto name = n.hostName();
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->empty());
    EXPECT_EQ(name->find('.'), std::string::npos);
    const auto local = n.resolve("localhost");
    EXPECT_NE(std::find(local.begin(), local.end(), Ipv4{127, 0, 0, 1}), local.end());
    // Names under .invalid are reserved never to resolve, so an empty list is the only correct
    // answer.
    EXPECT_TRUE(n.resolve("no-such-host.invalid").empty());
    const auto ifaces = n.interfaces();
    EXPECT_TRUE(
        std::any_of(ifaces.begin(), ifaces.end(), [](const Interface& i) { return i.loopback; }));
}
