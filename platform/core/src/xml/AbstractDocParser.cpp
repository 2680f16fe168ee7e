#include <zorcore/xml/AbstractDocParser.h>

#include "ExpatDocParser.h"

#include <stdexcept>

namespace zorcore::xml {

AbstractDocParser::~AbstractDocParser() = default;

std::unique_ptr<AbstractDocParser> GetParser(std::unique_ptr<AbstractParseHandler> handler, bool namespaceAware)
{
    if (!handler)
        throw std::invalid_argument("xml::GetParser needs a handler");
    return std::make_unique<ExpatDocParser>(std::move(handler), namespaceAware);
}

} // namespace zorcore::xml
