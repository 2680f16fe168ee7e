/*
 * Builds the filtered and shortened text in a local string, then moves it into the destination, so
 * the source is fully read first.
 */
#include <zorcontrolsurfacehost/CopyString.h>

namespace zorcontrolsurfacehost::utility {

void CopyString(const zorcore::UString& source, std::uint32_t maxLength, bool asciiOnly,
                zorcore::UString& destination)
{
    zorcore::UString result = source;
    if (asciiOnly) {
        // A surrogate pair is two units and becomes two question marks.
        for (char16_t& unit : result) {
            if (unit == 0x00B0)
                unit = u' ';
            else if (unit > 0x7F)
                unit = u'?';
        }
    }
    if (result.size() > maxLength)
        result.resize(maxLength);
    destination = std::move(result);
}

} // namespace zorcontrolsurfacehost::utility
