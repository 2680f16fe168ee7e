#pragma once

#include <zorcore/xml/AbstractParseHandler.h>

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
};

} // namespace zorcontrolsurfacehost
