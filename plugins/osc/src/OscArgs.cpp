#include "OscArgs.h"

#include <lo/lo.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace zorosc {

namespace {

// liblo hands out argument pointers into the packet, aligned to 4 bytes only: values are
// copied out rather than read through its 8-byte-aligned union.
template <typename T>
T ReadArg(const void* arg)
{
    T value;
    std::memcpy(&value, arg, sizeof value);
    return value;
}

} // namespace

void OscArgs::Free::operator()(void* message) const
{
    lo_message_free(message);
}

std::optional<OscArgs> OscArgs::Unpack(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> copy(data, data + size);
    int result = 0;
    OscArgs args;
    args.message_.reset(lo_message_deserialise(copy.data(), copy.size(), &result));
    if (!args.message_)
        return std::nullopt;
    const char* types = lo_message_get_types(args.message_.get());
    args.types_ = types ? types : "";
    args.argc_ = lo_message_get_argc(args.message_.get());
    args.argv_ = reinterpret_cast<void**>(lo_message_get_argv(args.message_.get()));
    if (args.argc_ < 0 || static_cast<int>(std::strlen(args.types_)) != args.argc_)
        return std::nullopt;
    return args;
}

bool OscArgs::IsString(int i) const
{
    return i >= 0 && i < argc_ && types_[i] == LO_STRING;
}

std::string OscArgs::String(int i) const
{
    return IsString(i) ? std::string(static_cast<const char*>(argv_[i])) : std::string();
}

std::optional<double> OscArgs::Number(int i) const
{
    if (i < 0 || i >= argc_)
        return std::nullopt;
    const void* arg = argv_[i];
    double value = 0;
    switch (types_[i]) {
    case LO_INT32: value = ReadArg<std::int32_t>(arg); break;
    case LO_FLOAT: value = ReadArg<float>(arg); break;
    case LO_DOUBLE: value = ReadArg<double>(arg); break;
    case LO_INT64: value = static_cast<double>(ReadArg<std::int64_t>(arg)); break;
    case LO_TRUE: return 1.0;
    case LO_FALSE: return 0.0;
    default: return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> OscArgs::Index(int i, std::uint32_t lo, std::uint32_t hi) const
{
    const std::optional<double> v = Number(i);
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi)
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<bool> OscArgs::Pressed() const
{
    if (argc_ == 0)
        return true;
    const std::optional<double> v = Number(0);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
}

} // namespace zorosc
