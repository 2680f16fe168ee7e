#pragma once

#include "OscArgs.h"
#include "OscClientSurface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorosc {

// Which handler an OSC address goes to: one row per address, looked up by the whole address,
// and prefix rows for the patterned families (/strip/..., /select/...), whose handler reads
// the rest of the address itself. Filled once, then only read: any thread may dispatch.
class OscAddressTable {
public:
    // One message for a row. rest: what follows a prefix row's prefix ("" for an exact row).
    struct Call {
        const std::string& rest;
        const OscArgs& args;
        const std::shared_ptr<OscClientSurface>& client;
    };
    // False: the message was not valid for the address.
    using Handler = std::function<bool(const Call& call)>;

    void Add(const std::string& address, Handler handler);
    void AddPrefix(const std::string& prefix, Handler handler);

    // An exact row first, then the longest prefix; false when no row takes the address or its
    // handler refused the message.
    bool Dispatch(const std::string& address, const OscArgs& args,
                  const std::shared_ptr<OscClientSurface>& client) const;

    // "12" -> 12, as strips and sends are numbered in an address; anything but a plain
    // decimal number from 1 up is refused.
    static std::optional<std::uint32_t> PathNumber(const std::string& text);

private:
    std::unordered_map<std::string, Handler> exact_;
    std::vector<std::pair<std::string, Handler>> prefixes_; // longest first
};

} // namespace zorosc
