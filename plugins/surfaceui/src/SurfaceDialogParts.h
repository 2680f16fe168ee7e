#pragma once

#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>

#include <quillo/FloatRect.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zornet {
class NetAllowList;
}

namespace zorsurfaceui {

// The pieces a surface's settings dialog is laid out with, each appended to its parent in
// the order made (which is the keyboard's order), and the measures they share.
class SurfaceDialogParts {
public:
    static constexpr float kMargin = 12.0f;
    static constexpr float kRowHeight = 28.0f;
    static constexpr float kFieldHeight = 22.0f;
    static constexpr float kTextHeight = 19.0f;
    static constexpr float kButtonWidth = 76.0f;

    static zorcore::RefPtr<zorui::UI_StaticText> Text(zorui::UI_Node& parent, const std::string& text,
                                                      Quillo::FloatRect rect);
    // A label with "&" before its mnemonic: Alt+letter goes to the control after it.
    static zorcore::RefPtr<zorui::UI_StaticText> Label(zorui::UI_Node& parent, const std::string& text,
                                                       Quillo::FloatRect rect);
    static zorcore::RefPtr<zorui::UI_TextField> Field(zorui::UI_Node& parent, const std::string& id,
                                                      const std::string& value, Quillo::FloatRect rect,
                                                      const std::string& placeholder = {});
    static zorcore::RefPtr<zorui::UI_Popup> Popup(zorui::UI_Node& parent, const std::string& id,
                                                  Quillo::FloatRect rect);
    // A field's text without the blanks around it.
    static std::string ValueOf(const zorcore::RefPtr<zorui::UI_TextField>& field);
    static std::string Trimmed(const std::string& text);
    // The MIDI ports found, listed; or "none found" with why when there is a reason.
    static std::string PortList(const std::vector<std::string>& ports, const std::string& note);
    // The fields every network surface's dialog has (port, listen address, allowed clients),
    // read as its settings text reads them; false with the message and the field refused.
    static bool ReadNetAccess(const zorcore::RefPtr<zorui::UI_TextField>& portField,
                              const zorcore::RefPtr<zorui::UI_TextField>& listenField,
                              const zorcore::RefPtr<zorui::UI_TextField>& allowField, std::uint16_t& port,
                              std::string& listen, zornet::NetAllowList& allow, std::string& message,
                              zorui::UI_TextField*& refused);
    // Cancel and OK in the bottom right corner of a dialog width x height, as its buttons.
    static void AddOkCancel(zorui::UI_Dialog& dialog, float width, float height);
};

} // namespace zorsurfaceui
