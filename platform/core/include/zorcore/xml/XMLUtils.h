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

} // namespace zorcore::xml::utils
