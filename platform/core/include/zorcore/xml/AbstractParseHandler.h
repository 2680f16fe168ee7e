#pragma once

#include <zorcore/Export.h>
#include <zorcore/UString.h>

#include <map>

namespace zorcore::xml {

// Attribute name -> value of one element, values with entity references resolved.
using AttributeMap = std::map<UString, UString>;

// Receives a document's events from an AbstractDocParser. Every operation does nothing here,
// so a reader overrides only what it needs. Adjacent text arrives as one Characters call.
// An exception thrown from a callback stops the parse and reaches the caller of Parse.
class ZORCORE_API AbstractParseHandler {
public:
    virtual ~AbstractParseHandler();

    virtual void StartDocument();
    virtual void StartElement(const UString& name, const AttributeMap& attributes);
    // Namespace-aware parsers only. Namespaced attributes are keyed "{uri}local".
    virtual void StartElementWithNamespace(const UString& namespaceURI, const UString& localName,
                                           const AttributeMap& attributes);
    virtual void EndElement(const UString& name);
    virtual void EndElementWithNamespace(const UString& namespaceURI, const UString& localName);
    virtual void StartCDATA();
    virtual void EndCDATA();
    virtual void Characters(const UString& text);
    virtual void Comment(const UString& text);
    // Only after a document parsed completely.
    virtual void EndDocument();
    // Namespace-aware parsers only; the default namespace has an empty prefix.
    virtual void StartPrefixMapping(const UString& prefix, const UString& namespaceURI);
    virtual void EndPrefixMapping(const UString& prefix);
};

} // namespace zorcore::xml
