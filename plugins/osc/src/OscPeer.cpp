#include "OscPeer.h"

namespace zorosc {

OscPeer OscPeer::FromIPv4(std::uint32_t hostOrder, std::uint16_t port)
{
    OscPeer peer;
    peer.address = NetAddress::FromIPv4(hostOrder).address;
    peer.port = port;
    return peer;
}

} // namespace zorosc
