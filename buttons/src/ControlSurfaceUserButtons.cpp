/*
 * Keeps button records in one vector and carries their command bindings to and from an XML file.
 * Both readers let ButtonConfigXMLParseHandler fill a separate list and hand it over only when the
 * parser returns 0 without throwing. Saving builds the whole document in memory before any file is
 * touched. References and pointers given out point into the vector, so a later append, clear or
 * load can leave them dangling.
 */
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include "ButtonConfigXMLParseHandler.h"

#include <zorcore/File.h>
#include <zorcore/SafeSave.h>
#include <zorcore/xml/AbstractDocParser.h>
#include <zorcore/xml/XMLUtils.h>

#include <algorithm>
#include <exception>

namespace zorcontrolsurfacehost {

namespace {

// Adds one attribute with its leading space, so name and User 1 give " name='User 1'". The value
// is escaped because button names and IDs are free text that could contain markup characters.
void AppendAttribute(std::string& text, const char* name, const zorcore::UString& value)
{
    text += ' ';
    text += name;
    text += "='";
    text += zorcore::xml::utils::EncodeReservedCharacters(zorcore::UTF16to8(value));
    text += '\'';
}

} // namespace

ControlSurfaceUserButtons::ControlSurfaceUserButtons() = default;
ControlSurfaceUserButtons::ControlSurfaceUserButtons(const std::vector<ControlSurfaceUserButtonAssignment>& buttons)
    : buttons_(buttons)
{
}
ControlSurfaceUserButtons::ControlSurfaceUserButtons(const ControlSurfaceUserButtons& other) = default;
ControlSurfaceUserButtons::ControlSurfaceUserButtons(ControlSurfaceUserButtons&& other) noexcept = default;
ControlSurfaceUserButtons& ControlSurfaceUserButtons::operator=(const ControlSurfaceUserButtons& other) = default;
ControlSurfaceUserButtons& ControlSurfaceUserButtons::operator=(ControlSurfaceUserButtons&& other) noexcept = default;
ControlSurfaceUserButtons::~ControlSurfaceUserButtons() = default;

void ControlSurfaceUserButtons::Clear()
{
    buttons_.clear();
}

void ControlSurfaceUserButtons::Append(const ControlSurfaceUserButtonAssignment& record)
{
    buttons_.push_back(record);
}

bool ControlSurfaceUserButtons::Empty() const
{
    return buttons_.empty();
}

std::uint64_t ControlSurfaceUserButtons::Size() const
{
    return buttons_.size();
}

ControlSurfaceUserButtonAssignment& ControlSurfaceUserButtons::operator[](std::uint64_t index)
{
    return buttons_[index];
}

const ControlSurfaceUserButtonAssignment& ControlSurfaceUserButtons::operator[](std::uint64_t index) const
{
    return buttons_[index];
}

ControlSurfaceUserButtonAssignment ControlSurfaceUserButtons::GetButtonAssignmentAt(std::uint64_t index) const
{
    return buttons_[index];
}

ControlSurfaceUserButtonAssignment* ControlSurfaceUserButtons::GetButtonAssignmentForID(const zorcore::UString& buttonID)
{
    const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                                 [&](const ControlSurfaceUserButtonAssignment& b) { return b.buttonID == buttonID; });
    return it == buttons_.end() ? nullptr : &*it;
}

const ControlSurfaceUserButtonAssignment*
ControlSurfaceUserButtons::GetButtonAssignmentForID(const zorcore::UString& buttonID) const
{
    // The cast lets both overloads share one search; the non-const one only reads, and the result
    // becomes const again on return.
    return const_cast<ControlSurfaceUserButtons*>(this)->GetButtonAssignmentForID(buttonID);
}

bool ControlSurfaceUserButtons::Load(const zorcore::File& file)
{
    if (!file.Exists())
        return false;
    // Work on a copy so a document that fails half-way changes nothing.
    ControlSurfaceUserButtons working(*this);
    int result = 0;
    try {
        // In the default Apply mode, elements for buttons this list lacks are ignored, and buttons
        // the file does not name keep their current command.
        auto parser = zorcore::xml::GetParser(std::make_unique<ButtonConfigXMLParseHandler>(&working));
        result = parser->Parse(file.FullPath());
    } catch (const std::exception&) {
        return false;
    }
    if (result != 0)
        return false;
    // The swap cannot fail part-way; the previous records are destroyed with the working copy on
    // return.
    buttons_.swap(working.buttons_);
    return true;
}

bool ControlSurfaceUserButtons::ReadFileAssignments(const zorcore::File& file, ControlSurfaceUserButtons& out)
{
    if (!file.Exists())
        return false;
    // Starting empty means that each record, and its position, comes from the file alone.
    ControlSurfaceUserButtons working;
    int result = 0;
    try {
        auto parser = zorcore::xml::GetParser(
            std::make_unique<ButtonConfigXMLParseHandler>(&working, ButtonConfigXMLParseHandler::Mode::Collect));
        result = parser->Parse(file.FullPath());
    } catch (const std::exception&) {
        return false;
    }
    if (result != 0)
        return false;
    out = std::move(working);
    return true;
}

void ControlSurfaceUserButtons::Save(const zorcore::File& file) const
{
    std::string text = "<?xml version='1.0'?>\n\n<controlsurfacebuttonconfig>\n";
    for (const auto& button : buttons_) {
        // Unbound buttons are left out, so loading this file into a list where such a button has a
        // command does not clear that command.
        if (button.commandID.empty())
            continue;
        text += "<button";
        AppendAttribute(text, "buttonid", button.buttonID);
        AppendAttribute(text, "name", button.buttonName);
        AppendAttribute(text, "command", button.commandID);
        text += "/>\n";
    }
    text += "</controlsurfacebuttonconfig>";

    zorcore::SafeSave save(file);
    // Commit must come last: if the write throws, it is never reached.
    zorcore::FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), text);
    save.Commit();
}

} // namespace zorcontrolsurfacehost
