#include "ButtonConfigXMLParseHandler.h"

#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

namespace zorcontrolsurfacehost {

namespace {

const zorcore::UString kRootElement = u"controlsurfacebuttonconfig";
const zorcore::UString kButtonElement = u"button";
const zorcore::UString kButtonIDAttribute = u"buttonid";
const zorcore::UString kCommandAttribute = u"command";

} // namespace

ButtonConfigXMLParseHandler::ButtonConfigXMLParseHandler(ControlSurfaceUserButtons* buttons) : buttons_(buttons)
{
    firstIndexOfID_.reserve(buttons_->Size());
    for (std::uint64_t i = 0; i < buttons_->Size(); ++i)
        firstIndexOfID_.emplace((*buttons_)[i].buttonID, i); // keeps the first of repeated IDs
}

ButtonConfigXMLParseHandler::~ButtonConfigXMLParseHandler() = default;

void ButtonConfigXMLParseHandler::StartElement(const zorcore::UString& name,
                                               const zorcore::xml::AttributeMap& attributes)
{
    // The root needs nothing; buttons count wherever they stand.
    if (name == kRootElement || name != kButtonElement)
        return;
    const auto id = attributes.find(kButtonIDAttribute);
    if (id == attributes.end() || id->second.empty())
        return;
    const auto index = firstIndexOfID_.find(std::u16string_view(id->second));
    if (index == firstIndexOfID_.end())
        return;
    const auto command = attributes.find(kCommandAttribute);
    (*buttons_)[index->second].commandID = command == attributes.end() ? zorcore::UString() : command->second;
}

void ButtonConfigXMLParseHandler::EndElement(const zorcore::UString&) {}

void ButtonConfigXMLParseHandler::Characters(const zorcore::UString&) {}

} // namespace zorcontrolsurfacehost
