#pragma once

#include "WebSettings.h"

#include "SurfaceSettingsDialog.h"

#include <cstdint>
#include <string>

namespace zorweb {

// The browser surface's settings dialog: port, listen address, allowed clients, and the
// pairing token with the address a browser opens. Values are checked when OK is pressed.
class WebSettingsDialog : public zorsurfaceui::SurfaceSettingsDialog<WebSettings> {
public:
    static constexpr float kWidth = 600.0f; // the address with its token fits in full
    static constexpr float kHeight = 224.0f;

    // boundPort: where the surface listens now (0: not listening).
    WebSettingsDialog(const WebSettings& settings, std::uint16_t boundPort, zorui::HWND parent);
    ~WebSettingsDialog() override;

    zorcore::UString GetPageAddress() const;

private:
    bool Validate(WebSettings& settings, std::string& message, zorui::UI_TextField*& refused) override;

    zorcore::RefPtr<zorui::UI_TextField> port_, listen_, allow_;
    zorcore::RefPtr<zorui::UI_StaticText> token_, address_;
};

} // namespace zorweb
