#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zormackie {

// What a hardware family shows and where its extenders sit: a row of data, so that a
// controller that differs is described by overriding fields in the settings text
// (profile.rows=1 ...) rather than by code.
struct MackieDeviceProfile {
    std::string name;  // the settings text's profile=
    std::string title; // the settings dialog's
    // Display rows sent: 2 (the original units), 1 (only the top row), 0 (no display).
    std::uint8_t rows = 2;
    bool timecode = true;   // the ten-digit time display
    bool assignment = true; // the two-digit assignment display
    bool meters = true;
    // Extenders to the left of the main unit: their strips come first.
    bool extendersLeft = false;
    // The system exclusive command that sets the eight strips' display colours (0: none).
    std::uint8_t colourCommand = 0;

    static const std::vector<MackieDeviceProfile>& All();
    // nullptr for an unknown name.
    static const MackieDeviceProfile* ForName(const std::string& name);
    static const MackieDeviceProfile& Default() { return All().front(); }

    // One "field=value" override (rows, timecode, assignment, meters, extenders, colours);
    // false (unchanged) when the field or the value is not known.
    bool Override(const std::string& field, const std::string& value);
    // The overrides that turn the named row into this one, as "field=value" entries.
    std::vector<std::string> Overrides() const;

    friend bool operator==(const MackieDeviceProfile&, const MackieDeviceProfile&) = default;
};

} // namespace zormackie
