#include "OscSettingsDialog.h"

#include "NetListen.h"

#include <zorcore/UString.h>

namespace zorosc {

namespace {

using zorcore::RefPtr;
using Parts = zorsurfaceui::SurfaceDialogParts;

constexpr float kLabelWidth = 112.0f;
constexpr float kFieldLeft = Parts::kMargin + kLabelWidth + 6.0f;

} // namespace

OscSettingsDialog::OscSettingsDialog(const OscSettings& settings, zorui::HWND parent, const std::string& note)
    : SurfaceSettingsDialog(u"OSC Control Surface Settings", parent, settings)
{
    UI_SetLocalRect({0, 0, kWidth, kHeight});
    const float fieldWide = kWidth - kFieldLeft - kMargin;
    float y = kMargin;
    // "&" marks each label's mnemonic: Alt+letter goes to the field after it.
    const auto labelAt = [&](const char16_t* text) {
        Parts::Text(*this, "", {kMargin, y + 2.0f, kLabelWidth, 19.0f})->SetLabelText(text);
    };

    labelAt(u"&Port:");
    port_ = Parts::Field(*this, "Port", zornet::NetListen::FormatListenPort(settings.port), {kFieldLeft, y, 80.0f, kFieldHeight});
    Parts::Text(*this, "UDP, 1..65535 or auto", {kFieldLeft + 88.0f, y + 2.0f, fieldWide - 88.0f, 19.0f});
    y += kRowHeight;
    labelAt(u"&Listen address:");
    listen_ = Parts::Field(*this, "ListenAddress", settings.listen, {kFieldLeft, y, fieldWide, kFieldHeight}, "127.0.0.1");
    y += kRowHeight;
    labelAt(u"&Allowed clients:");
    allow_ = Parts::Field(*this, "AllowList", settings.allow.Format(), {kFieldLeft, y, fieldWide, kFieldHeight}, "loopback only");
    y += kRowHeight;
    labelAt(u"&Feedback port:");
    feedbackPort_ = Parts::Field(*this, "FeedbackPort", std::to_string(settings.feedbackPort), {kFieldLeft, y, 80.0f, kFieldHeight});
    Parts::Text(*this, "0: each client's own", {kFieldLeft + 88.0f, y + 2.0f, fieldWide - 88.0f, 19.0f});
    y += kRowHeight;
    AddMessageLine(note.empty() ? "" : "Refused: " + note, {kMargin, y + 2.0f, kWidth - 2 * kMargin, 19.0f});
    Parts::AddOkCancel(*this, kWidth, kHeight);
}

OscSettingsDialog::~OscSettingsDialog() = default;

bool OscSettingsDialog::Validate(OscSettings& settings, std::string& message, zorui::UI_TextField*& refused)
{
    std::string why;
    const auto refuse = [&](const RefPtr<zorui::UI_TextField>& field, std::string text) {
        message = std::move(text);
        refused = field.get();
        return false;
    };
    if (!Parts::ReadNetAccess(port_, listen_, allow_, settings.port, settings.listen, settings.allow, message,
                              refused))
        return false;
    if (!OscSettings::ParsePort(Parts::ValueOf(feedbackPort_), true, settings.feedbackPort, &why))
        return refuse(feedbackPort_, "Feedback port: " + why);
    if (settings.feedbackPort != 0 && settings.feedbackPort == settings.port)
        return refuse(feedbackPort_, "Feedback port: the surface would read its own feedback");
    return true;
}

} // namespace zorosc
