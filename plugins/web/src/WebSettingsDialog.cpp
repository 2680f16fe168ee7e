#include "WebSettingsDialog.h"

#include "NetListen.h"

#include <zorcore/UString.h>

namespace zorweb {

namespace {

using Parts = zorsurfaceui::SurfaceDialogParts;

constexpr float kLabelWidth = 112.0f;
constexpr float kFieldLeft = Parts::kMargin + kLabelWidth + 6.0f;

} // namespace

WebSettingsDialog::WebSettingsDialog(const WebSettings& settings, std::uint16_t boundPort, zorui::HWND parent)
    : SurfaceSettingsDialog(u"Browser Control Surface Settings", parent, settings)
{
    UI_SetLocalRect({0, 0, kWidth, kHeight});
    const float fieldWide = kWidth - kFieldLeft - kMargin;
    float y = kMargin;
    // "&" marks a label's mnemonic: Alt+letter goes to the field after it.
    const auto labelAt = [&](const char* text) {
        Parts::Text(*this, "", {kMargin, y + 2.0f, kLabelWidth, 19.0f})->SetLabelText(zorcore::UTF8to16(text));
    };

    labelAt("&Port:");
    port_ = Parts::Field(*this, "Port", zornet::NetListen::FormatListenPort(settings.port), {kFieldLeft, y, 80.0f, kFieldHeight});
    Parts::Text(*this, "TCP, 1..65535 or auto", {kFieldLeft + 88.0f, y + 2.0f, fieldWide - 88.0f, 19.0f});
    y += kRowHeight;
    labelAt("&Listen address:");
    listen_ = Parts::Field(*this, "ListenAddress", settings.listen, {kFieldLeft, y, fieldWide, kFieldHeight}, "127.0.0.1");
    y += kRowHeight;
    labelAt("&Allowed clients:");
    allow_ = Parts::Field(*this, "AllowList", settings.allow.Format(), {kFieldLeft, y, fieldWide, kFieldHeight}, "loopback only");
    y += kRowHeight;
    labelAt("Pairing token:");
    token_ = Parts::Text(*this, settings.token.empty() ? std::string("(made when the surface starts)") : settings.token,
                  {kFieldLeft, y + 2.0f, fieldWide, 19.0f});
    token_->UI_SetIdentifier("Token");
    y += kRowHeight;
    labelAt("Open in a browser:");
    address_ = Parts::Text(*this,
                    boundPort ? settings.PageAddress(boundPort)
                              : std::string("(not listening)"),
                    {kFieldLeft, y + 2.0f, fieldWide, 19.0f});
    address_->UI_SetIdentifier("PageAddress");
    y += kRowHeight;
    AddMessageLine("", {kMargin, y + 2.0f, kWidth - 2 * kMargin, 19.0f});
    Parts::AddOkCancel(*this, kWidth, kHeight);
}

WebSettingsDialog::~WebSettingsDialog() = default;

zorcore::UString WebSettingsDialog::GetPageAddress() const
{
    return address_->GetText();
}

bool WebSettingsDialog::Validate(WebSettings& settings, std::string& message, zorui::UI_TextField*& refused)
{
    return Parts::ReadNetAccess(port_, listen_, allow_, settings.port, settings.listen, settings.allow, message,
                                refused);
}

} // namespace zorweb
