#pragma once

#include "WebSettings.h"

#include <zorui/UI_Dialog.h>

#include <cstdint>
#include <string>

namespace zorui {
class UI_TextField;
class UI_StaticText;
} // namespace zorui

namespace zorweb {

// The browser surface's settings dialog: port, listen address, allowed clients, and the
// pairing token with the address a browser opens. Values are checked when OK is pressed; a
// bad one keeps the dialog open with a message naming it.
class WebSettingsDialog : public zorui::UI_Dialog {
public:
    static constexpr float kWidth = 600.0f; // the address with its token fits in full
    static constexpr float kHeight = 224.0f;

    // boundPort: where the surface listens now (0: not listening).
    WebSettingsDialog(const WebSettings& settings, std::uint16_t boundPort, zorui::HWND parent);
    ~WebSettingsDialog() override;

    const WebSettings& GetSettings() const { return settings_; }
    zorcore::UString GetMessage() const;
    zorcore::UString GetPageAddress() const;

    void DefaultCloseOk() override;

private:
    // Reads every field into settings; false with a message for the first bad one, and
    // that one's field.
    bool Validate(WebSettings& settings, std::string& message, zorui::UI_TextField*& refused) const;

    WebSettings settings_;
    zorcore::RefPtr<zorui::UI_TextField> port_, listen_, allow_;
    zorcore::RefPtr<zorui::UI_StaticText> token_, address_, message_;
};

} // namespace zorweb
