#include <zorcore/Error.h>
#include <zorcore/Localizer.h>

namespace zorcore {

std::string FormatErrorMessage(const std::string& messageKey, const std::array<UString, 4>& replacements)
{
    // The localizer gives the translation when one is loaded, else the default text.
    std::string text = UTF16to8(Localizer::Get(messageKey));
    for (std::size_t i = 0; i < replacements.size(); ++i) {
        const std::string marker = "^" + std::to_string(i + 1);
        const std::string value = UTF16to8(replacements[i]);
        for (auto pos = text.find(marker); pos != std::string::npos; pos = text.find(marker, pos + value.size()))
            text.replace(pos, marker.size(), value);
    }
    return text;
}

Error::Error(int level, std::string messageKey, std::int64_t code1, std::int64_t code2, bool flag,
             std::array<UString, 4> replacements)
    : std::runtime_error(FormatErrorMessage(messageKey, replacements)), level_(level),
      messageKey_(std::move(messageKey)), code1_(code1), code2_(code2), flag_(flag),
      replacements_(std::move(replacements))
{
}

void ThrowError(int level, const std::string& messageKey, std::int64_t code1, std::int64_t code2, bool flag,
                const UString& r1, const UString& r2, const UString& r3, const UString& r4)
{
    throw Error(level, messageKey, code1, code2, flag, {r1, r2, r3, r4});
}

} // namespace zorcore
