#include "HardenedExpatParser.h"

#include <new>

namespace zorcore::xml {

HardenedExpatParser::HardenedExpatParser(void* owner, const Options& options)
    : owner_(owner), options_(options),
      parser_(options.namespaceAware ? XML_ParserCreateNS(nullptr, options.namespaceSeparator)
                                     : XML_ParserCreate(nullptr))
{
    if (!parser_)
        throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetEntityDeclHandler(parser_, &OnEntityDecl);
    XML_SetSkippedEntityHandler(parser_, &OnSkippedEntity);
    // With an external subset (never read) or a parameter entity reference, expat drops an
    // unresolved entity reference inside an attribute value without a word, so the value
    // would arrive silently incomplete: such documents are refused as a whole.
    XML_SetStartDoctypeDeclHandler(parser_, &OnStartDoctype);
    XML_SetNotStandaloneHandler(parser_, &OnNotStandalone);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

HardenedExpatParser::~HardenedExpatParser()
{
    XML_ParserFree(parser_);
}

void HardenedExpatParser::Stop(int code, std::string reason)
{
    if (stopped_)
        return;
    stopped_ = true;
    stopCode_ = code;
    reason_ = std::move(reason);
    XML_StopParser(parser_, XML_FALSE);
}

bool HardenedExpatParser::Feed(std::string_view bytes, bool isFinal)
{
    if (stopped_)
        return false;
    const char* data = bytes.empty() ? "" : bytes.data();
    return XML_Parse(parser_, data, static_cast<int>(bytes.size()), isFinal ? XML_TRUE : XML_FALSE) == XML_STATUS_OK &&
           !stopped_;
}

bool HardenedExpatParser::FeedAll(std::string_view document)
{
    while (document.size() > kPiece) {
        if (!Feed(document.substr(0, kPiece), false))
            return false;
        document.remove_prefix(kPiece);
    }
    return Feed(document, true);
}

void HardenedExpatParser::RethrowPending() const
{
    if (pending_)
        std::rethrow_exception(pending_);
}

std::string HardenedExpatParser::ErrorText() const
{
    if (stopped_)
        return reason_;
    return XML_ErrorString(XML_GetErrorCode(parser_));
}

std::size_t HardenedExpatParser::Line() const
{
    return static_cast<std::size_t>(XML_GetCurrentLineNumber(parser_));
}

std::size_t HardenedExpatParser::Column() const
{
    return static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser_));
}

void XMLCALL HardenedExpatParser::OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    HardenedExpatParser& self = Self(data);
    self.Stop(self.options_.forbiddenEntityCode, "entity declarations are not accepted");
}

void XMLCALL HardenedExpatParser::OnSkippedEntity(void* data, const XML_Char*, int)
{
    // An entity we would have to fetch to know: the text would be incomplete.
    HardenedExpatParser& self = Self(data);
    self.Stop(self.options_.forbiddenEntityCode, "reference to an unresolved entity");
}

void XMLCALL HardenedExpatParser::OnStartDoctype(void* data, const XML_Char*, const XML_Char* systemID,
                                                 const XML_Char*, int)
{
    HardenedExpatParser& self = Self(data);
    if (self.options_.refuseDoctype)
        self.Stop(self.options_.forbiddenEntityCode, "document type declarations are not accepted");
    else if (systemID)
        self.Stop(self.options_.forbiddenEntityCode,
                  "documents that depend on external declarations are not accepted");
}

int XMLCALL HardenedExpatParser::OnNotStandalone(void* data)
{
    HardenedExpatParser& self = Self(data);
    self.Stop(self.options_.forbiddenEntityCode, "documents that depend on external declarations are not accepted");
    return XML_STATUS_ERROR;
}

} // namespace zorcore::xml
