#include <zorcore/ImmutableString.h>

#include <cstring>

namespace zorcore {

ImmutableString::ImmutableString(std::string&& utf8)
{
    if (!utf8.empty())
        text_ = std::make_shared<const std::string>(std::move(utf8));
}

ImmutableString ImmutableString::CreateDynamic(std::u16string_view text)
{
    // Text ends at the first 0 unit, as it would for a C caller.
    const auto nul = text.find(u'\0');
    if (nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    return ImmutableString(UTF16to8(text));
}

ImmutableString ImmutableString::CreateDynamic(std::string_view utf8)
{
    const auto nul = utf8.find('\0');
    if (nul != std::string_view::npos)
        utf8 = utf8.substr(0, nul);
    return ImmutableString(SanitizeUTF8(utf8));
}

ImmutableString ImmutableString::CreateDynamic(const char* utf8)
{
    return utf8 ? CreateDynamic(std::string_view(utf8, std::strlen(utf8))) : ImmutableString();
}

UString ImmutableString::ToString() const
{
    return UTF8to16(view());
}

} // namespace zorcore
