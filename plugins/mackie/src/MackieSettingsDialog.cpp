/*
 * Builds the dialog that edits a MackieSettings and reads its controls back into one. Each unit
 * has a row with a transport popup and two text fields that serve MIDI and UDP in turn; the row
 * remembers the text of both kinds, and showsUdp tells which kind the fields hold now. The
 * constructor fills the rows and calls ShowFields, OnTransportChanged swaps the texts when the
 * popup changes, and Validate checks the fields, stopping at the first one it refuses.
 */
#include "MackieSettingsDialog.h"

#include <zorui/UI_Button.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_TextField.h>
#include <zorui/UI_StaticText.h>

#include <zorcore/UString.h>

#include <algorithm>
#include <map>

namespace zormackie {

namespace {

using Parts = zorsurfaceui::SurfaceDialogParts;

constexpr float kLabelWidth = 92.0f;
constexpr float kPopupLeft = Parts::kMargin + kLabelWidth + 6.0f;
constexpr float kPopupWidth = 70.0f;
constexpr float kFirstLeft = kPopupLeft + kPopupWidth + 8.0f;
// Half of what is left between the first field and the right margin, less the gap of 8, so that
// the second field ends exactly at the margin.
constexpr float kFieldWidth = (MackieSettingsDialog::kWidth - kFirstLeft - Parts::kMargin - 8.0f) / 2.0f;
constexpr float kSecondLeft = kFirstLeft + kFieldWidth + 8.0f;
// The constructor indexes this by row, so it needs a name for each element of rows_, and each name
// must pass IsUnitName or Validate could never reach its row.
const char* const kUnitNames[] = {"main", "ext1", "ext2", "ext3"};

using zorcore::RefPtr;
using ChangedFunction = void(const zorui::UI_ControlChangedMessage*);

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// "main, ext1" into names; false with the reason for the first bad one.
bool ParseOrder(const std::string& text, std::vector<std::string>& out, std::string& why)
{
    out.clear();
    std::size_t start = 0;
    // With "main, ext1" the first comma is at 4 and start moves to 5; the next search finds none,
    // so comma becomes the size, 10, and start moves to 11, which ends the loop. The <= lets a
    // start equal to the size run once more, for the piece after a trailing comma.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = Parts::Trimmed(text.substr(start, comma - start));
        // An empty last piece is passed over, so "main," is accepted. An empty piece with a comma
        // after it, as in ",main" or "main,,ext1", is refused as a bad name.
        if (!name.empty() || comma < text.size()) {
            if (!MackieSettings::IsUnitName(name)) {
                why = Quoted(name) + " is not main or ext1..ext3";
                return false;
            }
            if (std::find(out.begin(), out.end(), name) != out.end()) {
                why = Quoted(name) + " is given twice";
                return false;
            }
            out.push_back(name);
        }
        start = comma + 1;
    }
    // Reached with empty text, or nothing but spaces: the loop passed over its single piece.
    if (out.empty()) {
        why = "give at least one unit, such as main";
        return false;
    }
    return true;
}

} // namespace

// Drops the first three letters, so "ext2" gives "Extender 2". A name other than main must be at
// least three characters long, or substr throws.
std::string MackieSettingsDialog::UnitLabel(const std::string& name)
{
    return name == "main" ? "Main unit" : "Extender " + name.substr(3);
}

namespace {

// Alt+M for the main unit, Alt+1..3 for the extenders.
std::string MnemonicLabel(const std::string& name)
{
    return name == "main" ? "&Main unit" : "Extender &" + name.substr(3);
}

} // namespace

MackieSettingsDialog::MackieSettingsDialog(const MackieSettings& settings, std::vector<std::string> ports,
                                           std::string portsNote, zorui::HWND parent, std::vector<std::string> status)
    : SurfaceSettingsDialog(u"Mackie Control Surface Settings", parent, settings)
{
    UI_SetLocalRect({0, 0, kWidth, kHeight});
    const float fieldWide = kWidth - kPopupLeft - kMargin;
    // The top of the next row: each block places its controls from y and then adds its own height,
    // so a block can move as a whole. The dialog's height does not follow y; an added row needs a
    // larger kHeight as well.
    float y = kMargin;

    std::string order;
    // Joined with ", " for reading; ParseOrder trims the names again.
    for (const std::string& name : settings.order)
        order += (order.empty() ? "" : ", ") + name;
    Parts::Label(*this, "&Units:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    order_ = Parts::Field(*this, "Order", order, {kPopupLeft, y, 160.0f, kFieldHeight});
    order_->SetPlaceholder(u"main");
    Parts::Text(*this, "left to right: main, ext1..ext3", {kPopupLeft + 168.0f, y + 2.0f, fieldWide - 168.0f, 19.0f});
    y += kRowHeight;
    Parts::Text(*this, "Transport", {kPopupLeft, y + 2.0f, kPopupWidth, 19.0f});
    Parts::Text(*this, "MIDI in port / UDP local", {kFirstLeft, y + 2.0f, kFieldWidth, 19.0f});
    Parts::Text(*this, "MIDI out port / UDP unit", {kSecondLeft, y + 2.0f, kFieldWidth, 19.0f});
    y += 22.0f;

    // Every unit gets a row, in use or not. UnitFor supplies the default port names for those
    // without settings.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.name = kUnitNames[i];
        const MackieSettings::Unit unit = settings.UnitFor(row.name);
        row.midiIn = unit.inPort;
        row.midiOut = unit.outPort;
        // Port 0 stands for an endpoint not set: its text stays empty and the field shows the
        // placeholder instead of a meaningless address.
        if (unit.local.port)
            row.udpLocal = MackieSettings::FormatEndpoint(unit.local);
        if (unit.remote.port)
            row.udpRemote = MackieSettings::FormatEndpoint(unit.remote);
        row.showsUdp = unit.transport == MackieSettings::TransportKind::Udp;

        Parts::Label(*this, MnemonicLabel(row.name) + ":", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
        row.transport = RefPtr<zorui::UI_Popup>(new zorui::UI_Popup());
        row.transport->UI_SetIdentifier(row.name + ".transport");
        row.transport->UI_SetLocalRect({kPopupLeft, y, kPopupWidth, kFieldHeight});
        row.transport->AddItem(u"MIDI");
        row.transport->AddItem(u"UDP");
        // Set before the callback is attached, because OnTransportChanged uses the two fields,
        // which are made only further down.
        row.transport->SetValue(row.showsUdp ? 1 : 0);
        UI_AppendChild(row.transport);
        // The callback keeps a reference to the row, so the elements of rows_ must stay where they
        // are for as long as the popup can report changes.
        row.transport->NotifyWhenChanged(zorui::MakeUI_Callback<ChangedFunction>(
            [this, &row](const zorui::UI_ControlChangedMessage*) { OnTransportChanged(row); }));
        row.first = Parts::Field(*this, row.name + ".in", "", {kFirstLeft, y, kFieldWidth, kFieldHeight});
        row.second = Parts::Field(*this, row.name + ".out", "", {kSecondLeft, y, kFieldWidth, kFieldHeight});
        ShowFields(row);
        y += kRowHeight;
    }

    Parts::Label(*this, "Feedback &rate:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    rate_ = Parts::Field(*this, "Rate", MackieSettings::FormatPace(settings.bytesPerSecond),
                  {kPopupLeft, y, kPopupWidth, kFieldHeight});
    Parts::Text(*this, "auto: DIN's 3125 bytes/s on a device's port, none elsewhere; din, none or bytes/s",
         {kFirstLeft, y + 2.0f, kWidth - kFirstLeft - kMargin, 19.0f});
    y += kRowHeight;

    Parts::Label(*this, "&Device:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    profile_ = RefPtr<zorui::UI_Popup>(new zorui::UI_Popup());
    profile_->UI_SetIdentifier("Profile");
    profile_->UI_SetLocalRect({kPopupLeft, y, fieldWide, kFieldHeight});
    const std::vector<MackieDeviceProfile>& profiles = MackieDeviceProfile::All();
    // Items go in without gaps in the order of All(), since Validate uses the popup's value as an
    // index into the same list.
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        profile_->AddItem(zorcore::UTF8to16(profiles[i].title));
        if (profiles[i].name == settings.device.name)
            profile_->SetValue(static_cast<std::int32_t>(i));
    }
    UI_AppendChild(profile_);
    y += kRowHeight;

    Parts::Label(*this, "&Keys:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    keys_ = Parts::Field(*this, "Keys", MackieKeyProfile::FormatList(settings.keys),
                  {kPopupLeft, y, fieldWide - 84.0f, kFieldHeight});
    keys_->SetPlaceholder(u"default (shift+f1=command:file.save; play=function:marker)");
    RefPtr<zorui::UI_Button> defaults(new zorui::UI_Button(u"De&fault"));
    defaults->UI_SetIdentifier("DefaultKeys");
    defaults->UI_SetLocalRect({kWidth - kMargin - 76.0f, y, 76.0f, kFieldHeight});
    defaults->NotifyWhenChanged(zorui::MakeUI_Callback<void(const zorui::UI_ButtonChangedMessage*)>(
        [this](const zorui::UI_ButtonChangedMessage*) {
            // An empty field stands for the default keys, as its placeholder says, so clearing the
            // text is all that is needed.
            keys_->SetValue(u"");
            keys_->UI_Invalidate();
        }));
    UI_AppendChild(defaults);
    y += kRowHeight;

    const std::string found = Parts::PortList(ports, portsNote);
    Parts::Text(*this, "MIDI ports:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    Parts::Text(*this, found, {kPopupLeft, y + 2.0f, fieldWide, 19.0f})->UI_SetIdentifier("Ports");
    y += kRowHeight;
    // Which port each unit took, or why it waits, as the surface last said.
    std::string said;
    for (const std::string& line : status)
        if (!line.empty())
            said += (said.empty() ? "" : "\n") + line;
    Parts::Text(*this, "Status:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    // Twice the height of the other texts, as the status can run over several lines.
    Parts::Text(*this, said.empty() ? "not running" : said, {kPopupLeft, y + 2.0f, fieldWide, 38.0f})->UI_SetIdentifier("Status");
    y += 44.0f;
    AddMessageLine("", {kMargin, y + 2.0f, kWidth - 2 * kMargin, 19.0f});
    Parts::AddOkCancel(*this, kWidth, kHeight);
}

MackieSettingsDialog::~MackieSettingsDialog() = default;

// Overwrites both fields from the row's remembered texts. What was typed must be saved, and
// showsUdp set, before this is called.
void MackieSettingsDialog::ShowFields(Row& row)
{
    row.first->SetValue(zorcore::UTF8to16(row.showsUdp ? row.udpLocal : row.midiIn));
    row.second->SetValue(zorcore::UTF8to16(row.showsUdp ? row.udpRemote : row.midiOut));
    row.first->SetPlaceholder(row.showsUdp ? u"127.0.0.1:9100" : u"port name");
    row.second->SetPlaceholder(row.showsUdp ? u"127.0.0.1:9101" : u"as the in port");
    row.first->UI_Invalidate();
    row.second->UI_Invalidate();
}

// Goes from the popup to the fields. With "X-Touch" typed under MIDI, choosing UDP stores it in
// midiIn and shows udpLocal; going back to MIDI shows "X-Touch" again.
void MackieSettingsDialog::OnTransportChanged(Row& row)
{
    // Item 1 is UDP, by the order in which the constructor adds the items.
    const bool udp = row.transport->GetValue() == 1;
    if (udp == row.showsUdp)
        return;
    // Switching back and forth gives back what was typed for each.
    (row.showsUdp ? row.udpLocal : row.midiIn) = Parts::ValueOf(row.first);
    (row.showsUdp ? row.udpRemote : row.midiOut) = Parts::ValueOf(row.second);
    // Changed only after the texts are stored: until then it tells which kind the fields hold, and
    // setting it earlier would file port names as UDP addresses.
    row.showsUdp = udp;
    ShowFields(row);
}

// settings must come in with the current values, since rows not in use and unedited parts are kept
// from it. It is filled in as the checks pass, so after a refusal it can hold new values beside
// old ones. On false, message has the reason and refused the field at fault, a plain pointer to a
// control the dialog owns.
bool MackieSettingsDialog::Validate(MackieSettings& settings, std::string& message, zorui::UI_TextField*& refused)
{
    std::string why;
    const auto refuse = [&](const RefPtr<zorui::UI_TextField>& field, std::string text) {
        message = std::move(text);
        refused = field.get();
        return false;
    };
    if (!ParseOrder(Parts::ValueOf(order_), settings.order, why))
        return refuse(order_, "Units: " + why);
    for (Row& row : rows_) {
        // A unit not in use is not checked and keeps what it had: half-typed values there do not block OK.
        if (std::find(settings.order.begin(), settings.order.end(), row.name) == settings.order.end())
            continue;
        const std::string first = Parts::ValueOf(row.first);
        const std::string second = Parts::ValueOf(row.second);
        // Starts from the stored unit, so its pace, which has no field here, and the values of the
        // other transport are kept.
        MackieSettings::Unit unit = settings.UnitFor(row.name);
        const std::string label = UnitLabel(row.name) + ": ";
        if (!row.showsUdp) {
            if (first.empty())
                return refuse(row.first, label + "give the MIDI port's name");
            unit.transport = MackieSettings::TransportKind::Midi;
            unit.inPort = first;
            // An empty out port means the same port as in, as the field's placeholder says.
            unit.outPort = second.empty() ? first : second;
        } else {
            MackieSettings::Endpoint local, remote;
            // Both are parsed before either is refused, so the message can name the right field;
            // when both are bad, the left one is reported.
            const bool localGood = MackieSettings::ParseEndpoint(first, local);
            const bool remoteGood = MackieSettings::ParseEndpoint(second, remote);
            if (!localGood || !remoteGood)
                return refuse(localGood ? row.second : row.first,
                              label + Quoted(localGood ? second : first) +
                                  " is not a loopback address with a port, such as 127.0.0.1:9100");
            if (local == remote)
                return refuse(row.second, label + "the surface would read its own feedback");
            unit.transport = MackieSettings::TransportKind::Udp;
            unit.local = local;
            unit.remote = remote;
        }
        settings.units[row.name] = unit;
    }
    // Parsed into a local first, so that refused text does not touch the stored rate.
    std::uint32_t rate = 0;
    const std::string rateText = Parts::ValueOf(rate_);
    if (!MackieSettings::ParsePace(rateText, rate))
        return refuse(rate_, "Feedback rate: " + Quoted(rateText) +
                                 " is not auto, din, none or bytes per second (0..1000000)");
    settings.bytesPerSecond = rate;
    std::map<std::string, MackieKeyBinding> keys;
    if (!MackieKeyProfile::ParseList(Parts::ValueOf(keys_), keys, why))
        return refuse(keys_, "Keys: " + why);
    settings.keys = std::move(keys);
    // Another family: its row as it is; the same one keeps the settings text's overrides.
    const std::vector<MackieDeviceProfile>& profiles = MackieDeviceProfile::All();
    // A negative popup value counts as the first profile, and the check below passes over an index
    // beyond the list.
    const auto chosen = static_cast<std::size_t>(std::max<std::int32_t>(0, profile_->GetValue()));
    if (chosen < profiles.size() && profiles[chosen].name != settings.device.name)
        settings.device = profiles[chosen];
    // Comes after the profile is chosen, because the new device decides on which side the
    // extenders stand. For such a device "main, ext1, ext2" becomes ext1, ext2, main; the stable
    // partition keeps the extenders in the order typed. Parse applies the same rule.
    if (settings.device.extendersLeft)
        std::stable_partition(settings.order.begin(), settings.order.end(),
                              [](const std::string& name) { return MackieSettings::IsExtender(name); });
    return true;
}

} // namespace zormackie
