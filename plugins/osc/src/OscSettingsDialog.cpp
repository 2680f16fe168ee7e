#include "OscSettingsDialog.h"

#include <zorui/UI_Button.h>
#include <zorui/UI_TextField.h>
#include <zorui/UI_StaticText.h>

#include <quillo/Supplier.h>

#include <zorcore/UString.h>

namespace zorosc {

namespace {

constexpr float kMargin = 12.0f;
constexpr float kLabelWidth = 112.0f;
constexpr float kFieldLeft = kMargin + kLabelWidth + 6.0f;
constexpr float kRowHeight = 28.0f;
constexpr float kFieldHeight = 22.0f;

using zorcore::RefPtr;

RefPtr<zorui::UI_StaticText> Text(zorui::UI_Node& parent, const char* text, Quillo::FloatRect rect)
{
    RefPtr<zorui::UI_StaticText> label(new zorui::UI_StaticText(zorcore::UTF8to16(text)));
    label->UI_SetLocalRect(rect);
    parent.UI_AppendChild(label);
    return label;
}

RefPtr<zorui::UI_TextField> Field(zorui::UI_Node& parent, const char* id, const std::string& value, float y,
                                  float width, const char* placeholder = "")
{
    RefPtr<zorui::UI_TextField> field(new zorui::UI_TextField());
    field->UI_SetIdentifier(id);
    field->UI_SetLocalRect({kFieldLeft, y, width, kFieldHeight});
    field->SetValue(zorcore::UTF8to16(value));
    field->SetPlaceholder(zorcore::UTF8to16(placeholder));
    parent.UI_AppendChild(field);
    return field;
}

std::string ValueOf(const RefPtr<zorui::UI_TextField>& field)
{
    std::string text = zorcore::UTF16to8(field->GetValue());
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

OscSettingsDialog::OscSettingsDialog(const OscSettings& settings, zorui::HWND parent, const std::string& note)
    : zorui::UI_Dialog(u"OSC Control Surface Settings", parent), settings_(settings)
{
    UI_SetDrawSupplier(&Quillo::Supplier::Default());
    UI_SetLocalRect({0, 0, kWidth, kHeight});
    const float fieldWide = kWidth - kFieldLeft - kMargin;
    float y = kMargin;
    // "&" marks each label's mnemonic: Alt+letter goes to the field after it.
    const auto labelAt = [&](const char16_t* text) {
        Text(*this, "", {kMargin, y + 2.0f, kLabelWidth, 19.0f})->SetLabelText(text);
    };

    labelAt(u"&Port:");
    port_ = Field(*this, "Port", OscSettings::FormatListenPort(settings.port), y, 80.0f);
    Text(*this, "UDP, 1..65535 or auto", {kFieldLeft + 88.0f, y + 2.0f, fieldWide - 88.0f, 19.0f});
    y += kRowHeight;
    labelAt(u"&Listen address:");
    listen_ = Field(*this, "ListenAddress", settings.listen, y, fieldWide, "127.0.0.1");
    y += kRowHeight;
    labelAt(u"&Allowed clients:");
    allow_ = Field(*this, "AllowList", settings.allow.Format(), y, fieldWide, "loopback only");
    y += kRowHeight;
    labelAt(u"&Feedback port:");
    feedbackPort_ = Field(*this, "FeedbackPort", std::to_string(settings.feedbackPort), y, 80.0f);
    Text(*this, "0: each client's own", {kFieldLeft + 88.0f, y + 2.0f, fieldWide - 88.0f, 19.0f});
    y += kRowHeight;
    message_ = Text(*this, note.empty() ? "" : ("Refused: " + note).c_str(), {kMargin, y + 2.0f, kWidth - 2 * kMargin, 19.0f});
    message_->UI_SetIdentifier("Message");

    RefPtr<zorui::UI_Button> cancel(new zorui::UI_Button(u"Cancel"));
    cancel->UI_SetIdentifier("Cancel");
    cancel->UI_SetLocalRect({kWidth - kMargin - 76.0f, kHeight - kMargin - kFieldHeight, 76.0f, kFieldHeight});
    UI_AppendChild(cancel);
    RefPtr<zorui::UI_Button> ok(new zorui::UI_Button(u"OK"));
    ok->UI_SetIdentifier("OK");
    ok->UI_SetLocalRect({kWidth - kMargin - 2 * 76.0f - 8.0f, kHeight - kMargin - kFieldHeight, 76.0f, kFieldHeight});
    UI_AppendChild(ok);
    SetButtons(ok, cancel);
}

OscSettingsDialog::~OscSettingsDialog() = default;

zorcore::UString OscSettingsDialog::GetMessage() const
{
    return message_->GetText();
}

bool OscSettingsDialog::Validate(OscSettings& settings, std::string& message, zorui::UI_TextField*& refused) const
{
    std::string why;
    const auto refuse = [&](const RefPtr<zorui::UI_TextField>& field, std::string text) {
        message = std::move(text);
        refused = field.get();
        return false;
    };
    if (!OscSettings::ParseListenPort(ValueOf(port_), settings.port, &why))
        return refuse(port_, "Port: " + why);
    if (!OscSettings::ParseListen(ValueOf(listen_), settings.listen, &why))
        return refuse(listen_, "Listen address: " + why);
    if (!settings.allow.Parse(ValueOf(allow_), &why))
        return refuse(allow_, "Allowed clients: " + why);
    if (!OscSettings::ParsePort(ValueOf(feedbackPort_), true, settings.feedbackPort, &why))
        return refuse(feedbackPort_, "Feedback port: " + why);
    if (settings.feedbackPort != 0 && settings.feedbackPort == settings.port)
        return refuse(feedbackPort_, "Feedback port: the surface would read its own feedback");
    return true;
}

void OscSettingsDialog::DefaultCloseOk()
{
    OscSettings settings = settings_;
    std::string message;
    zorui::UI_TextField* refused = nullptr;
    if (!Validate(settings, message, refused)) {
        message_->SetText(zorcore::UTF8to16(message));
        message_->UI_Invalidate();
        if (refused)
            refused->Refuse();
        return;
    }
    settings_ = settings;
    zorui::UI_Dialog::DefaultCloseOk();
}

} // namespace zorosc
