/*
 * Turns the start tags of a parsed button file into changes on a caller's button list, finding
 * records through a hash index built once in the constructor. A known ID gets its command
 * replaced; an unknown one is skipped or, in collect mode, appended and indexed. The index holds
 * positions, so nothing else may remove or reorder records while a parse runs, and the list must
 * outlive the handler.
 */
#include "ButtonConfigXMLParseHandler.h"

#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

namespace zorcontrolsurfacehost {

namespace {

const zorcore::UString kRootElement = u"controlsurfacebuttonconfig";
const zorcore::UString kButtonElement = u"button";
const zorcore::UString kButtonIDAttribute = u"buttonid";
const zorcore::UString kCommandAttribute = u"command";
const zorcore::UString kNameAttribute = u"name";

} // namespace

ButtonConfigXMLParseHandler::ButtonConfigXMLParseHandler(ControlSurfaceUserButtons* buttons, Mode mode)
    : buttons_(buttons), mode_(mode)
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
    const auto command = attributes.find(kCommandAttribute);
    // A missing command attribute counts as an empty command, so it unbinds a matching button
    // instead of leaving its old binding.
    const zorcore::UString commandID = command == attributes.end() ? zorcore::UString() : command->second;
    const auto index = firstIndexOfID_.find(id->second);
    if (index != firstIndexOfID_.end()) {
        (*buttons_)[index->second].commandID = commandID;
        return;
    }
    if (mode_ != Mode::Collect)
        return;
    ControlSurfaceUserButtonAssignment record;
    record.buttonID = id->second;
    if (const auto name = attributes.find(kNameAttribute); name != attributes.end())
        record.buttonName = name->second;
    record.commandID = commandID;
    // Size() is taken before the append and so is the new record's position: with 3 records
    // present, 3 is stored. A later element with this ID then updates the record.
    firstIndexOfID_.emplace(record.buttonID, buttons_->Size());
    buttons_->Append(record);
}

void ButtonConfigXMLParseHandler::EndElement(const zorcore::UString&) {}

void ButtonConfigXMLParseHandler::Characters(const zorcore::UString&) {}

} // namespace zorcontrolsurfacehost
