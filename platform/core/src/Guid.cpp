#include <zorcore/Guid.h>

#include <atomic>
#include <cstring>
#include <random>

namespace zorcore {

namespace {

// splitmix64 is a bijection of its counter, so one thread's stream never repeats;
// each thread starts from its own random seed mixed with a process-wide sequence number.
std::uint64_t SplitMix(std::uint64_t& state) noexcept
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t SeedForThread() noexcept
{
    static std::atomic<std::uint64_t> threadSequence{0};
    std::uint64_t seed = threadSequence.fetch_add(1, std::memory_order_relaxed) << 48;
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        seed ^= reinterpret_cast<std::uintptr_t>(&seed);
    }
    return seed;
}

} // namespace

Guid Guid::CreateUnique() noexcept
{
    thread_local std::uint64_t state = SeedForThread();
    thread_local std::uint64_t stream = SplitMix(state) | 1;
    const std::uint64_t hi = SplitMix(state);
    const std::uint64_t lo = SplitMix(state) ^ stream;
    Guid guid;
    std::memcpy(guid.bytes_.data(), &hi, 8);
    std::memcpy(guid.bytes_.data() + 8, &lo, 8);
    guid.bytes_[6] = static_cast<std::uint8_t>((guid.bytes_[6] & 0x0F) | 0x40); // version 4
    guid.bytes_[8] = static_cast<std::uint8_t>((guid.bytes_[8] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}

std::string Guid::ToString() const
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0x0F]);
    }
    return out;
}

} // namespace zorcore
