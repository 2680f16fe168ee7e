#include "NetAllowList.h"

#include <charconv>

namespace zornet {

namespace {

constexpr std::size_t kMaxEntries = 256;

bool PrefixMatches(const std::array<std::uint8_t, 16>& a, const std::array<std::uint8_t, 16>& b, unsigned prefix)
{
    for (unsigned i = 0; i < 16 && prefix > 0; ++i) {
        const unsigned bits = prefix >= 8 ? 8 : prefix;
        const std::uint8_t mask = static_cast<std::uint8_t>(0xFF00u >> bits);
        if ((a[i] & mask) != (b[i] & mask))
            return false;
        prefix -= bits;
    }
    return true;
}

} // namespace

bool NetAllowList::Parse(const std::string& text, std::string* error)
{
    std::vector<Entry> parsed;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of(", \t\r\n", pos);
        const std::string item = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (item.empty())
            continue;
        const std::size_t slash = item.find('/');
        Entry entry;
        NetAddress peer;
        if (!NetAddress::ParseAddress(item.substr(0, slash), peer.address)) {
            if (error)
                *error = "\"" + item + "\" is not an IP address or network";
            return false;
        }
        entry.address = peer.address;
        // The prefix counts in the family the entry is written in.
        entry.ipv4 = item.find(':') == std::string::npos;
        const unsigned maxPrefix = entry.ipv4 ? 32 : 128;
        unsigned prefix = maxPrefix;
        if (slash != std::string::npos) {
            const std::string bits = item.substr(slash + 1);
            const auto [ptr, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
            if (bits.empty() || ec != std::errc() || ptr != bits.data() + bits.size() || prefix > maxPrefix) {
                if (error)
                    *error = "\"" + item + "\" has a network length outside 0.." + std::to_string(maxPrefix);
                return false;
            }
        }
        entry.prefix = entry.ipv4 ? 96 + prefix : prefix;
        if (parsed.size() >= kMaxEntries) {
            if (error)
                *error = "more than " + std::to_string(kMaxEntries) + " entries";
            return false;
        }
        parsed.push_back(entry);
    }
    entries_ = std::move(parsed);
    return true;
}

bool NetAllowList::Allows(const NetAddress& peer) const
{
    if (entries_.empty())
        return peer.IsLoopback();
    for (const Entry& entry : entries_)
        if (PrefixMatches(entry.address, peer.address, entry.prefix))
            return true;
    return false;
}

std::string NetAllowList::Format() const
{
    std::string out;
    for (const Entry& entry : entries_) {
        NetAddress peer;
        peer.address = entry.address;
        if (!out.empty())
            out += ",";
        out += peer.AddressText();
        if (entry.prefix != 128)
            out += "/" + std::to_string(entry.ipv4 ? entry.prefix - 96 : entry.prefix);
    }
    return out;
}

} // namespace zornet
