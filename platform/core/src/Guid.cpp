#include <zorcore/Guid.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstring>

namespace zorcore {

namespace {

// One generator per thread, its whole Mersenne Twister state seeded from the system's entropy
// source, so threads neither share a lock nor a stream.
boost::uuids::uuid NextUuid()
{
    thread_local boost::uuids::random_generator_mt19937 generator;
    return generator();
}

} // namespace

Guid Guid::CreateUnique()
{
    // Version 4 and the RFC 4122 variant are set by the generator.
    const boost::uuids::uuid id = NextUuid();
    Guid guid;
    static_assert(sizeof id.data == 16);
    std::memcpy(guid.bytes_.data(), id.data, 16);
    return guid;
}

std::string Guid::ToString() const
{
    boost::uuids::uuid id{};
    std::memcpy(id.data, bytes_.data(), 16);
    return boost::uuids::to_string(id);
}

} // namespace zorcore
