#pragma once

#include "OscSettings.h"

#include <zorui/UI_Dialog.h>

#include <string>

namespace zorui {
class UI_Button;
class UI_TextField;
class UI_StaticText;
} // namespace zorui

namespace zorosc {

// The OSC surface's settings dialog: port, listen address, allowed clients and a fixed
// feedback port, each checked when OK is pressed. A bad value keeps the dialog open with a
// message naming it; the settings are only changed when every value is good.
class OscSettingsDialog : public zorui::UI_Dialog {
public:
    static constexpr float kWidth = 380.0f;
    static constexpr float kHeight = 196.0f;

    // note: shown in the message line until a bad value replaces it (the refused clients).
    OscSettingsDialog(const OscSettings& settings, zorui::HWND parent, const std::string& note = {});
    ~OscSettingsDialog() override;

    // The settings as the dialog ended with OK (the ones given when it did not).
    const OscSettings& GetSettings() const { return settings_; }
    zorcore::UString GetMessage() const;

    void DefaultCloseOk() override;

private:
    // Reads every field into settings; false with a message for the first bad one, and
    // that one's field.
    bool Validate(OscSettings& settings, std::string& message, zorui::UI_TextField*& refused) const;

    OscSettings settings_;
    zorcore::RefPtr<zorui::UI_TextField> port_, listen_, allow_, feedbackPort_;
    zorcore::RefPtr<zorui::UI_StaticText> message_;
};

} // namespace zorosc
