#pragma once

#include <zorcore/Export.h>

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace zorcore {

// A 128-bit identifier that never repeats within the process (random version-4 layout).
class ZORCORE_API Guid {
public:
    Guid() noexcept = default;

    static Guid CreateUnique() noexcept;

    const std::array<std::uint8_t, 16>& Bytes() const noexcept { return bytes_; }
    // Lower-case 8-4-4-4-12 hexadecimal form.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) noexcept = default;
    friend auto operator<=>(const Guid&, const Guid&) noexcept = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace zorcore
