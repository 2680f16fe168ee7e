#include "OscAddressTable.h"

#include <algorithm>
#include <utility>

namespace zorosc {

void OscAddressTable::Add(const std::string& address, Handler handler)
{
    exact_[address] = std::move(handler);
}

void OscAddressTable::AddPrefix(const std::string& prefix, Handler handler)
{
    const auto at = std::find_if(prefixes_.begin(), prefixes_.end(),
                                 [&](const auto& row) { return row.first.size() < prefix.size(); });
    prefixes_.emplace(at, prefix, std::move(handler));
}

bool OscAddressTable::Dispatch(const std::string& address, const OscArgs& args,
                               const std::shared_ptr<OscClientSurface>& client) const
{
    if (const auto it = exact_.find(address); it != exact_.end())
        return it->second(Call{std::string(), args, client});
    for (const auto& [prefix, handler] : prefixes_)
        if (address.compare(0, prefix.size(), prefix) == 0)
            return handler(Call{address.substr(prefix.size()), args, client});
    return false;
}

std::optional<std::uint32_t> OscAddressTable::PathNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

} // namespace zorosc
