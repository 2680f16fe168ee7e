#pragma once

#include "OscSettings.h"

#include "SurfaceSettingsDialog.h"

#include <string>

namespace zorosc {

// The OSC surface's settings dialog: port, listen address, allowed clients and a fixed
// feedback port, each checked when OK is pressed.
class OscSettingsDialog : public zorsurfaceui::SurfaceSettingsDialog<OscSettings> {
public:
    static constexpr float kWidth = 380.0f;
    static constexpr float kHeight = 196.0f;

    // note: shown in the message line until a bad value replaces it (the refused clients).
    OscSettingsDialog(const OscSettings& settings, zorui::HWND parent, const std::string& note = {});
    ~OscSettingsDialog() override;

private:
    bool Validate(OscSettings& settings, std::string& message, zorui::UI_TextField*& refused) override;

    zorcore::RefPtr<zorui::UI_TextField> port_, listen_, allow_, feedbackPort_;
};

} // namespace zorosc
