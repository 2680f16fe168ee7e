#pragma once

#include <zorcore/Export.h>
#include <zorcore/UString.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zorcore {

// Immutable NUL-terminated UTF-8 text. Copies share one buffer, so handing the text
// around (the string registry does, under its lock) costs a reference count, not a copy.
class ZORCORE_API ImmutableString {
public:
    ImmutableString() noexcept = default;

    // Malformed input is stored with U+FFFD in place of each bad sequence.
    static ImmutableString CreateDynamic(std::u16string_view text);
    static ImmutableString CreateDynamic(std::string_view utf8);
    static ImmutableString CreateDynamic(const char* utf8);

    // The text as UTF-16.
    UString ToString() const;

    // Never null: an empty string yields "".
    const char* c_str() const noexcept { return text_ ? text_->c_str() : ""; }
    std::string_view view() const noexcept { return text_ ? std::string_view(*text_) : std::string_view(); }
    // Bytes before the terminating NUL.
    std::size_t size() const noexcept { return text_ ? text_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }

    friend bool operator==(const ImmutableString& a, const ImmutableString& b) noexcept { return a.view() == b.view(); }

private:
    explicit ImmutableString(std::string&& utf8);

    std::shared_ptr<const std::string> text_;
};

} // namespace zorcore
