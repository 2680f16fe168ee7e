#include "MackieDeviceProfile.h"

#include <charconv>

namespace zormackie {

namespace {

bool ParseBool(const std::string& value, bool& out)
{
    if (value == "yes" || value == "1" || value == "on") {
        out = true;
        return true;
    }
    if (value == "no" || value == "0" || value == "off") {
        out = false;
        return true;
    }
    return false;
}

std::string Hex(std::uint8_t value)
{
    const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

} // namespace

const std::vector<MackieDeviceProfile>& MackieDeviceProfile::All()
{
    // The original units' layout is the protocol's; the "MCU mode" rows leave out what such
    // controllers lack. The colour command (0x72, eight colour numbers 0..7 after it) is what
    // colour-strip controllers are reported to take: an assumption, overridable as
    // profile.colours=none or another command byte.
    static const std::vector<MackieDeviceProfile> kProfiles = {
        {"mcu", "Original units (two display rows)", 2, true, true, true, false, 0},
        {"mcu-extenders-left", "Original units, extenders left of the main unit", 2, true, true, true, true, 0},
        {"one-row", "MCU mode, one display row", 1, true, true, true, false, 0},
        {"no-display", "MCU mode, no displays", 0, false, false, true, false, 0},
        {"colour-strips", "MCU mode with colour displays", 2, true, true, true, false, 0x72},
    };
    return kProfiles;
}

const MackieDeviceProfile* MackieDeviceProfile::ForName(const std::string& name)
{
    for (const MackieDeviceProfile& profile : All())
        if (profile.name == name)
            return &profile;
    return nullptr;
}

bool MackieDeviceProfile::Override(const std::string& field, const std::string& value)
{
    if (field == "rows") {
        if (value != "0" && value != "1" && value != "2")
            return false;
        rows = static_cast<std::uint8_t>(value[0] - '0');
        return true;
    }
    if (field == "timecode")
        return ParseBool(value, timecode);
    if (field == "assignment")
        return ParseBool(value, assignment);
    if (field == "meters")
        return ParseBool(value, meters);
    if (field == "extenders") {
        if (value != "left" && value != "right")
            return false;
        extendersLeft = value == "left";
        return true;
    }
    if (field == "colours") {
        if (value == "none") {
            colourCommand = 0;
            return true;
        }
        unsigned command = 0;
        const bool hex = value.rfind("0x", 0) == 0;
        const char* first = value.data() + (hex ? 2 : 0);
        const auto [end, ec] = std::from_chars(first, value.data() + value.size(), command, hex ? 16 : 10);
        // A command byte of the unit's system exclusive: 7 bits, and not one the protocol uses
        // for the handshake.
        if (ec != std::errc() || end != value.data() + value.size() || command < 0x05 || command > 0x7F)
            return false;
        colourCommand = static_cast<std::uint8_t>(command);
        return true;
    }
    return false;
}

std::vector<std::string> MackieDeviceProfile::Overrides() const
{
    std::vector<std::string> out;
    const MackieDeviceProfile* base = ForName(name);
    const MackieDeviceProfile& row = base ? *base : Default();
    const auto yes = [](bool value) { return std::string(value ? "yes" : "no"); };
    if (rows != row.rows)
        out.push_back("rows=" + std::to_string(rows));
    if (timecode != row.timecode)
        out.push_back("timecode=" + yes(timecode));
    if (assignment != row.assignment)
        out.push_back("assignment=" + yes(assignment));
    if (meters != row.meters)
        out.push_back("meters=" + yes(meters));
    if (extendersLeft != row.extendersLeft)
        out.push_back(std::string("extenders=") + (extendersLeft ? "left" : "right"));
    if (colourCommand != row.colourCommand)
        out.push_back("colours=" + (colourCommand ? Hex(colourCommand) : std::string("none")));
    return out;
}

} // namespace zormackie
