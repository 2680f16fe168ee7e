#pragma once

#include <zorcore/Export.h>
#include <zorcore/UString.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zorcore {

// The core library's error. The message is a localization key ("$$$/area/name=Default");
// what() gives the default text with "^1".."^4" replaced by the replacement values.
class ZORCORE_API Error : public std::runtime_error {
public:
    Error(int level, std::string messageKey, std::int64_t code1, std::int64_t code2, bool flag,
          std::array<UString, 4> replacements);

    int Level() const noexcept { return level_; }
    const std::string& MessageKey() const noexcept { return messageKey_; }
    std::int64_t Code1() const noexcept { return code1_; }
    std::int64_t Code2() const noexcept { return code2_; }
    bool Flag() const noexcept { return flag_; }
    const std::array<UString, 4>& Replacements() const noexcept { return replacements_; }

private:
    int level_;
    std::string messageKey_;
    std::int64_t code1_;
    std::int64_t code2_;
    bool flag_;
    std::array<UString, 4> replacements_;
};

// Formats the text that an Error with these values shows.
ZORCORE_API std::string FormatErrorMessage(const std::string& messageKey, const std::array<UString, 4>& replacements);

[[noreturn]] ZORCORE_API void ThrowError(int level, const std::string& messageKey, std::int64_t code1 = 0,
                                         std::int64_t code2 = 0, bool flag = false, const UString& r1 = {},
                                         const UString& r2 = {}, const UString& r3 = {}, const UString& r4 = {});

// The key the panels raise when a layout node is missing or of an unexpected class.
inline constexpr const char* kInvalidTypeConversionError =
    "$$$/zorcore/utility/Error/InvalidTypeConversion=Invalid type conversion.";

} // namespace zorcore
