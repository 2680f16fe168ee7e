#include "WebSettingsDialog.h"

#include "NetListen.h"

#include <zorui/UI_Button.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>

#include <quillo/Supplier.h>

#include <zorcore/UString.h>

namespace zorweb {

namespace {

constexpr float kMargin = 12.0f;
constexpr float kLabelWidth = 112.0f;
constexpr float kFieldLeft = kMargin + kLabelWidth + 6.0f;
constexpr float kRowHeight = 28.0f;
constexpr float kFieldHeight = 22.0f;

using zorcore::RefPtr;

RefPtr<zorui::UI_StaticText> Text(zorui::UI_Node& parent, const std::string& text, Quillo::FloatRect rect)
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

WebSettingsDialog::WebSettingsDialog(const WebSettings& settings, std::uint16_t boundPort, zorui::HWND parent)
    : zorui::UI_Dialog(u"Browser Control Surface Settings", parent), settings_(settings)
{
    UI_SetDrawSupplier(&Quillo::Supplier::Default());
    UI_SetLocalRect({0, 0, kWidth, kHeight});
    const float fieldWide = kWidth - kFieldLeft - kMargin;
    float y = kMargin;
    // "&" marks a label's mnemonic: Alt+letter goes to the field after it.
    const auto labelAt = [&](const char* text) {
        Text(*this, "", {kMargin, y + 2.0f, kLabelWidth, 19.0f})->SetLabelText(zorcore::UTF8to16(text));
    };

    labelAt("&Port:");
    port_ = Field(*this, "Port", zornet::NetListen::FormatListenPort(settings.port), y, 80.0f);
    Text(*this, "TCP, 1..65535 or auto", {kFieldLeft + 88.0f, y + 2.0f, fieldWide - 88.0f, 19.0f});
    y += kRowHeight;
    labelAt("&Listen address:");
    listen_ = Field(*this, "ListenAddress", settings.listen, y, fieldWide, "127.0.0.1");
    y += kRowHeight;
    labelAt("&Allowed clients:");
    allow_ = Field(*this, "AllowList", settings.allow.Format(), y, fieldWide, "loopback only");
    y += kRowHeight;
    labelAt("Pairing token:");
    token_ = Text(*this, settings.token.empty() ? std::string("(made when the surface starts)") : settings.token,
                  {kFieldLeft, y + 2.0f, fieldWide, 19.0f});
    token_->UI_SetIdentifier("Token");
    y += kRowHeight;
    labelAt("Open in a browser:");
    address_ = Text(*this,
                    boundPort ? settings.PageAddress(boundPort)
                              : std::string("(not listening)"),
                    {kFieldLeft, y + 2.0f, fieldWide, 19.0f});
    address_->UI_SetIdentifier("PageAddress");
    y += kRowHeight;
    message_ = Text(*this, "", {kMargin, y + 2.0f, kWidth - 2 * kMargin, 19.0f});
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

WebSettingsDialog::~WebSettingsDialog() = default;

zorcore::UString WebSettingsDialog::GetMessage() const
{
    return message_->GetText();
}

zorcore::UString WebSettingsDialog::GetPageAddress() const
{
    return address_->GetText();
}

bool WebSettingsDialog::Validate(WebSettings& settings, std::string& message, zorui::UI_TextField*& refused) const
{
    std::string why;
    const auto refuse = [&](const RefPtr<zorui::UI_TextField>& field, std::string text) {
        message = std::move(text);
        refused = field.get();
        return false;
    };
    if (!zornet::NetListen::ParseListenPort(ValueOf(port_), settings.port, &why))
        return refuse(port_, "Port: " + why);
    if (!zornet::NetListen::ParseListen(ValueOf(listen_), settings.listen, &why))
        return refuse(listen_, "Listen address: " + why);
    if (!settings.allow.Parse(ValueOf(allow_), &why))
        return refuse(allow_, "Allowed clients: " + why);
    return true;
}

void WebSettingsDialog::DefaultCloseOk()
{
    WebSettings settings = settings_;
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

} // namespace zorweb
