#pragma once

#include "SurfaceDialogParts.h"

#include <zorui/UI_Dialog.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>

#include <quillo/Supplier.h>

#include <zorcore/UString.h>

#include <string>

namespace zorsurfaceui {

// A surface's settings dialog: its fields are read when OK is pressed, and a bad value keeps
// the dialog open with a message naming it (and its field refusing); the settings only change
// when every value is good. A surface lays out its fields and says how they are read.
template <typename Settings>
class SurfaceSettingsDialog : public zorui::UI_Dialog {
public:
    // The settings as the dialog ended with OK (the ones given when it did not).
    const Settings& GetSettings() const { return settings_; }
    zorcore::UString GetMessage() const { return message_->GetText(); }

    void DefaultCloseOk() override
    {
        Settings settings = settings_;
        std::string message;
        zorui::UI_TextField* refused = nullptr;
        if (!Validate(settings, message, refused)) {
            Say(message);
            if (refused)
                refused->Refuse();
            return;
        }
        Accepting();
        settings_ = settings;
        zorui::UI_Dialog::DefaultCloseOk();
    }

protected:
    static constexpr float kMargin = SurfaceDialogParts::kMargin;
    static constexpr float kRowHeight = SurfaceDialogParts::kRowHeight;
    static constexpr float kFieldHeight = SurfaceDialogParts::kFieldHeight;

    SurfaceSettingsDialog(const char16_t* title, zorui::HWND parent, const Settings& settings)
        : zorui::UI_Dialog(title, parent), settings_(settings)
    {
        UI_SetDrawSupplier(&Quillo::Supplier::Default());
    }

    // Reads every field into settings; false with a message for the first bad one, and that
    // one's field.
    virtual bool Validate(Settings& settings, std::string& message, zorui::UI_TextField*& refused) = 0;
    // Just before OK closes the dialog with good settings.
    virtual void Accepting() {}

    // The message line, where the layout puts it.
    void AddMessageLine(const std::string& text, Quillo::FloatRect rect)
    {
        message_ = SurfaceDialogParts::Text(*this, text, rect);
        message_->UI_SetIdentifier("Message");
    }
    void Say(const std::string& message)
    {
        message_->SetText(zorcore::UTF8to16(message));
        message_->UI_Invalidate();
    }

    Settings settings_;

private:
    zorcore::RefPtr<zorui::UI_StaticText> message_;
};

} // namespace zorsurfaceui
