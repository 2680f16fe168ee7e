#pragma once

#include <zorcore/xml/AbstractParseHandler.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace zorcontrolsurfacehost {

class ControlSurfaceUserButtons;

// Applies the "button" elements of a button file to a list it does not own.
class ButtonConfigXMLParseHandler final : public zorcore::xml::AbstractParseHandler {
public:
    explicit ButtonConfigXMLParseHandler(ControlSurfaceUserButtons* buttons);
    ~ButtonConfigXMLParseHandler() override;

    void StartElement(const zorcore::UString& name, const zorcore::xml::AttributeMap& attributes) override;
    void EndElement(const zorcore::UString& name) override;
    void Characters(const zorcore::UString& text) override;

private:
    ControlSurfaceUserButtons* buttons_;
    // buttonID -> index of its first record. A file names every button once, so a linear
    // search per element would make large files quadratic. Keys view the list's own IDs,
    // which stay put: Load changes commands only.
    std::unordered_map<std::u16string_view, std::uint64_t> firstIndexOfID_;
};

} // namespace zorcontrolsurfacehost
