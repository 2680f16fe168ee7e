#pragma once

#include <zorcore/Export.h>

#include <string>
#include <string_view>

namespace zorcore::xml::utils {

// Makes UTF-8 text safe inside an attribute value quoted with either ' or ", and inside
// element text. & < > ' " become entity references; tab, line feed and carriage return
// become character references so they survive attribute normalisation. Characters that
// XML 1.0 cannot carry at all (other C0 controls, U+FFFE, U+FFFF) and malformed UTF-8
// become U+FFFD, so the output always parses.
ZORCORE_API std::string EncodeReservedCharacters(std::string_view utf8);

// The escaping itself, for text that is already well-formed UTF-8 of XML characters only.
// In element text only & < > and carriage return need escaping (a raw CR would come back as
// LF); inside an attribute value ' " tab and line feed are escaped as well.
enum class EscapeFor { kElementText, kAttributeValue };
ZORCORE_API void AppendEscaped(std::string& out, std::string_view xmlText, EscapeFor where);

} // namespace zorcore::xml::utils
