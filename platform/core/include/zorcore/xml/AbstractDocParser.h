#pragma once

#include <zorcore/Export.h>
#include <zorcore/UString.h>
#include <zorcore/xml/AbstractParseHandler.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zorcore::xml {

// Parse results; anything but kParseOK means the document must not be used.
enum ParseResult : int {
    kParseOK = 0,
    kParseUnreadable = 1,        // missing, not a regular file, or a read error
    kParseMalformed = 2,         // not well-formed, truncated or empty
    kParseTooDeep = 3,           // elements nested deeper than kMaxElementDepth
    kParseForbiddenEntity = 4,   // entity declarations or references the parser will not resolve
};

// Deeper documents are refused so that handlers building trees stay bounded.
inline constexpr std::size_t kMaxElementDepth = 1024;

// A SAX parser that owns its handler. It never loads external entities or DTDs and refuses
// documents that declare entities, so no document can read other files or expand without bound.
// A parser may be used for several documents, one after another.
class ZORCORE_API AbstractDocParser {
public:
    virtual ~AbstractDocParser();

    // Parses the file at the full path. 0 on success, a ParseResult otherwise.
    virtual int Parse(const UString& fullPath) = 0;
    // Parses a document held in memory.
    virtual int ParseBytes(std::string_view document) = 0;

    // Why the last parse failed, with its line; empty after a success.
    virtual const std::string& GetErrorText() const = 0;
    virtual std::size_t GetErrorLine() const = 0;

    virtual AbstractParseHandler& GetHandler() = 0;
};

// A parser over the handler. With namespaceAware, elements arrive through the
// *WithNamespace callbacks and prefix mappings are reported.
ZORCORE_API std::unique_ptr<AbstractDocParser> GetParser(std::unique_ptr<AbstractParseHandler> handler,
                                                         bool namespaceAware = false);

} // namespace zorcore::xml
