#pragma once

#include <zorcore/xml/AbstractParseHandler.h>

#include <cstdint>
#include <unordered_map>

namespace zorcontrolsurfacehost {

class ControlSurfaceUserButtons;

// Applies the "button" elements of a button file to a list it does not own. In collect mode
// it also appends a record for each button the list does not have yet (with the file's name).
class ButtonConfigXMLParseHandler final : public zorcore::xml::AbstractParseHandler {
public:
    enum class Mode { Apply, Collect };
    explicit ButtonConfigXMLParseHandler(ControlSurfaceUserButtons* buttons, Mode mode = Mode::Apply);
    ~ButtonConfigXMLParseHandler() override;

    void StartElement(const zorcore::UString& name, const zorcore::xml::AttributeMap& attributes) override;
    void EndElement(const zorcore::UString& name) override;
    void Characters(const zorcore::UString& text) override;

private:
    ControlSurfaceUserButtons* buttons_;
    Mode mode_;
    // buttonID -> index of its first record. A file names every button once, so a linear
    // search per element would make large files quadratic.
    std::unordered_map<zorcore::UString, std::uint64_t> firstIndexOfID_;
};

} // namespace zorcontrolsurfacehost
