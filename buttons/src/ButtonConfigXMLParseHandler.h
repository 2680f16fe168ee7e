#pragma once

#include <zorcore/xml/AbstractParseHandler.h>

#include <cstdint>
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
    // search per element would make large files quadratic; Load never changes IDs.
    std::unordered_map<zorcore::UString, std::uint64_t> firstIndexOfID_;
};

} // namespace zorcontrolsurfacehost
