#pragma once

#include <zorcore/Export.h>

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace zorcore {

// A 128-bit identifier, random in the version-4 layout: 122 random bits make a repeat within
// a process as good as impossible.
class ZORCORE_API Guid {
public:
    Guid() noexcept = default;

    // Random (version 4) from a per-thread generator seeded from the system's entropy source.
    // Throws std::bad_alloc only when a thread's first call cannot get memory for it.
    static Guid CreateUnique();

    const std::array<std::uint8_t, 16>& Bytes() const noexcept { return bytes_; }
    // Lower-case 8-4-4-4-12 hexadecimal form.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) noexcept = default;
    friend auto operator<=>(const Guid&, const Guid&) noexcept = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace zorcore
