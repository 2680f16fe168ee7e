#include "NetAddress.h"
#include "NetAllowList.h"
#include "NetListen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zornet {
namespace {

TEST(NetAllowListTest, AddressesAndNetworks)
{
    struct Case {
        std::string list, peer;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"", "127.0.0.2", true},           {"", "::1", true},
        {"127.0.0.2", "127.0.0.2", true},  {"127.0.0.2", "127.0.0.1", false},
        {"127.0.0.0/30", "127.0.0.3", true}, {"127.0.0.0/30", "127.0.0.4", false},
        {"127.0.0.0/8", "127.255.0.9", true}, {"::1", "::1", true},
        {"::1", "127.0.0.1", false},       {"::/127", "::1", true},
        {"::ffff:127.0.0.0/104", "127.0.0.5", true}, {"127.0.0.1,::1", "::1", true},
        // The empty list admits nobody outside loopback.
        {"", "192.0.2.7", false},          {"", "10.0.0.1", false},
        {"", "128.0.0.1", false},          {"", "126.255.255.255", false},
        {"", "0.0.0.0", false},            {"", "::", false},
        {"", "::2", false},                {"", "2001:db8::1", false},
        {"", "fe80::1", false},            {"", "::ffff:198.51.100.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " / " + c.peer);
        NetAllowList list;
        ASSERT_TRUE(list.Parse(c.list));
        NetAddress peer;
        ASSERT_TRUE(NetAddress::ParseAddress(c.peer, peer.address));
        EXPECT_EQ(list.Allows(peer), c.allowed);
    }
    for (const char* bad : {"127.0.0.1/", "127.0.0.1/x", "::1/129", "127.0.0.1/33", "127.1", "localhost", "127.0.0.1%lo",
                            "::1/-1"}) {
        SCOPED_TRACE(bad);
        NetAllowList list;
        ASSERT_TRUE(list.Parse("::1"));
        std::string error;
        EXPECT_FALSE(list.Parse(bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(list.Format(), "::1") << "a refused list leaves the old one";
    }
}

TEST(NetListenTest, AddressesAndPorts)
{
    struct Case {
        std::string text;
        bool ok;
        std::string canonical;
    };
    const std::vector<Case> addresses = {
        {"127.0.0.1", true, "127.0.0.1"}, {"0.0.0.0", true, "0.0.0.0"}, {"::", true, "::"},
        {"0:0::1", true, "::1"},          {"localhost", false, ""},     {"127.1", false, ""},
        {"", false, ""},                  {"fe80::1%lo", false, ""},
    };
    for (const Case& c : addresses) {
        SCOPED_TRACE(c.text);
        std::string out = "kept", error;
        EXPECT_EQ(NetListen::ParseListen(c.text, out, &error), c.ok);
        EXPECT_EQ(out, c.ok ? c.canonical : "kept");
        EXPECT_EQ(error.empty(), c.ok);
    }
    for (const auto& [text, port] : std::vector<std::pair<std::string, int>>{
             {"auto", 0}, {"1", 1}, {"65535", 65535}, {"0", -1}, {"65536", -1}, {"80x", -1}, {"", -1}, {"-1", -1}}) {
        SCOPED_TRACE(text);
        std::uint16_t out = 7;
        EXPECT_EQ(NetListen::ParseListenPort(text, out, nullptr), port >= 0);
        EXPECT_EQ(out, port >= 0 ? port : 7);
    }
    EXPECT_EQ(NetListen::FormatListenPort(0), "auto");
    EXPECT_EQ(NetListen::HostPort("::1", 80), "[::1]:80");
    EXPECT_EQ(NetListen::HostPort("192.0.2.1", 80), "192.0.2.1:80");
    EXPECT_TRUE(NetListen::IsLoopback("127.3.0.1"));
    EXPECT_TRUE(NetListen::IsLoopback("::1"));
    EXPECT_FALSE(NetListen::IsLoopback("0.0.0.0"));
    EXPECT_FALSE(NetListen::IsLoopback("bogus"));
}

} // namespace
} // namespace zornet
