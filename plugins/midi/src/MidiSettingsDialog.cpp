#include "MidiSettingsDialog.h"

#include "MidiSurfaceCore.h"

#include <mirvasdk/kit/SettingsText.h>

#include <zorui/UI_Button.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_StaticText.h>
#include <zorui/UI_TextField.h>

#include <zorcore/UString.h>

#include <algorithm>

namespace zormidisurface {

namespace {

using Parts = zorsurfaceui::SurfaceDialogParts;

constexpr float kLabelWidth = 104.0f;
constexpr float kLeft = Parts::kMargin + kLabelWidth + 6.0f;
constexpr float kButtonWidth = 70.0f;

using zorcore::RefPtr;
using ChangedFunction = void(const zorui::UI_ControlChangedMessage*);
using ButtonFunction = void(const zorui::UI_ButtonChangedMessage*);

template <typename F>
RefPtr<zorui::UI_Button> Button(zorui::UI_Node& parent, const std::string& id, const char16_t* text,
                                Quillo::FloatRect rect, F action)
{
    RefPtr<zorui::UI_Button> button(new zorui::UI_Button(text));
    button->UI_SetIdentifier(id);
    button->UI_SetLocalRect(rect);
    parent.UI_AppendChild(button);
    button->NotifyWhenChanged(zorui::MakeUI_Callback<ButtonFunction>([action](const zorui::UI_ButtonChangedMessage*) { action(); }));
    return button;
}

bool Number(const std::string& text, std::uint32_t& out, std::uint32_t min, std::uint32_t max)
{
    return mirvasdk::kit::SettingsText::ParseNumber(text, min, max, out);
}

} // namespace

MidiSettingsDialog::MidiSettingsDialog(const MidiSettings& settings, const MidiMapLibrary& maps,
                                       std::vector<std::string> ports, std::string portsNote,
                                       MidiSurfaceCore* learnFrom, zorui::HWND parent)
    : SurfaceSettingsDialog(u"MIDI Controller Settings", parent, settings), bindings_(settings.bindings),
      mapName_(settings.map), maps_(maps), entries_(maps.List()), learnFrom_(learnFrom),
      loop_(zorcore::AdaptCurrentEventLoopAsExecutor(true)), alive_(std::make_shared<bool>(true))
{
    UI_SetLocalRect({0, 0, kWidth, kHeight});
    const float wide = kWidth - kLeft - kMargin;
    const float half = (wide - 78.0f - 16.0f) / 2.0f;
    float y = kMargin;

    const bool udp = settings.transport == MidiSettings::TransportKind::Udp;
    Parts::Label(*this, "&Controller:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    transport_ = Parts::Popup(*this, "Transport", {kLeft, y, 70.0f, kFieldHeight});
    transport_->AddItem(u"MIDI");
    transport_->AddItem(u"UDP");
    transport_->SetValue(udp ? 1 : 0);
    in_ = Parts::Field(*this, "In", udp ? (settings.local.port ? settings.local.Format() : "") : settings.inPort,
                {kLeft + 78.0f, y, half, kFieldHeight});
    in_->SetPlaceholder(u"MIDI in port / UDP local");
    out_ = Parts::Field(*this, "Out", udp ? (settings.remote.port ? settings.remote.Format() : "") : settings.outPort,
                 {kLeft + 78.0f + half + 8.0f, y, half, kFieldHeight});
    out_->SetPlaceholder(u"MIDI out port / UDP controller");
    y += kRowHeight;

    Parts::Label(*this, "Feedback &rate:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    rate_ = Parts::Field(*this, "Rate", std::to_string(settings.bytesPerSecond), {kLeft, y, 70.0f, kFieldHeight});
    Parts::Label(*this, "bytes/s (0: no limit)   Strips per ban&k:", {kLeft + 78.0f, y + 2.0f, 230.0f, 19.0f});
    bank_ = Parts::Field(*this, "Bank", std::to_string(settings.bankSize), {kLeft + 312.0f, y, 50.0f, kFieldHeight});
    y += kRowHeight;

    Parts::Label(*this, "&Map:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    map_ = Parts::Popup(*this, "Map", {kLeft, y, wide, kFieldHeight});
    map_->AddItem(zorcore::UTF8to16(mapName_.empty() ? "(the bindings below)" : "(the bindings below, from " + mapName_ + ")"));
    for (const MidiMapLibrary::Entry& entry : entries_)
        map_->AddItem(zorcore::UTF8to16(entry.title + (entry.user ? " (yours)" : "")));
    map_->SetValue(0);
    map_->NotifyWhenChanged(zorui::MakeUI_Callback<ChangedFunction>([this](const zorui::UI_ControlChangedMessage*) { OnMapChosen(); }));
    y += kRowHeight;

    Parts::Label(*this, "&Bindings:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    list_ = Parts::Popup(*this, "Bindings", {kLeft, y, wide - kButtonWidth - 8.0f, kFieldHeight});
    list_->NotifyWhenChanged(zorui::MakeUI_Callback<ChangedFunction>([this](const zorui::UI_ControlChangedMessage*) { OnBindingChosen(); }));
    Button(*this, "Delete", u"&Delete", {kWidth - kMargin - kButtonWidth, y, kButtonWidth, kFieldHeight}, [this] { OnDelete(); });
    y += kRowHeight;

    Parts::Label(*this, "B&inding:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    binding_ = Parts::Field(*this, "Binding", "", {kLeft, y, wide - 2 * kButtonWidth - 16.0f, kFieldHeight});
    binding_->SetPlaceholder(u"cc:1:7 strip.1.fader pickup=yes");
    Button(*this, "Change", u"C&hange", {kWidth - kMargin - 2 * kButtonWidth - 8.0f, y, kButtonWidth, kFieldHeight},
           [this] { OnChange(false); });
    Button(*this, "Add", u"&Add", {kWidth - kMargin - kButtonWidth, y, kButtonWidth, kFieldHeight}, [this] { OnChange(true); });
    y += kRowHeight;

    Parts::Label(*this, "Learn &target:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    target_ = Parts::Field(*this, "Target", "", {kLeft, y, wide - kButtonWidth - 8.0f, kFieldHeight});
    target_->SetPlaceholder(u"strip.3.fader, strip.1.pan, strip.1.send.2.on, selected.mute, transport.play, command:file.save");
    Button(*this, "Learn", u"&Learn", {kWidth - kMargin - kButtonWidth, y, kButtonWidth, kFieldHeight}, [this] { OnLearn(); });
    y += kRowHeight;
    learnStatus_ = Parts::Text(*this, learnFrom_ ? "" : "(learning needs the surface connected)", {kLeft, y + 2.0f, wide, 19.0f});
    learnStatus_->UI_SetIdentifier("LearnStatus");
    y += kRowHeight;

    const std::string found = Parts::PortList(ports, portsNote);
    Parts::Text(*this, "MIDI ports:", {kMargin, y + 2.0f, kLabelWidth, 19.0f});
    Parts::Text(*this, found, {kLeft, y + 2.0f, wide, 19.0f})->UI_SetIdentifier("Ports");
    y += kRowHeight;
    AddMessageLine("", {kMargin, y + 2.0f, kWidth - 2 * kMargin, 19.0f});

    Parts::AddOkCancel(*this, kWidth, kHeight);
    ShowBindings(bindings_.empty() ? -1 : 0);
}

MidiSettingsDialog::~MidiSettingsDialog()
{
    *alive_ = false;
    StopLearn();
    loop_->DiscardQueued();
}

void MidiSettingsDialog::ShowBindings(int select)
{
    list_->RemoveAllItems();
    if (bindings_.empty())
        list_->AddItem(u"(none)");
    for (const MidiBinding& binding : bindings_)
        list_->AddItem(zorcore::UTF8to16(binding.Format()));
    const int index = bindings_.empty() ? 0 : std::clamp(select, 0, static_cast<int>(bindings_.size()) - 1);
    list_->SetValue(index);
    binding_->SetValue(bindings_.empty() ? u"" : zorcore::UTF8to16(bindings_[static_cast<std::size_t>(index)].Format()));
    list_->UI_Invalidate();
    binding_->UI_Invalidate();
}

void MidiSettingsDialog::OnBindingChosen()
{
    const int index = list_->GetValue();
    if (index >= 0 && static_cast<std::size_t>(index) < bindings_.size())
        binding_->SetValue(zorcore::UTF8to16(bindings_[static_cast<std::size_t>(index)].Format()));
    binding_->UI_Invalidate();
}

void MidiSettingsDialog::OnMapChosen()
{
    const int index = map_->GetValue() - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return;
    const MidiMapLibrary::Entry& entry = entries_[static_cast<std::size_t>(index)];
    MidiMapFile map;
    std::string why;
    if (!maps_.Load(entry.name, map, why)) {
        Say(why + "; refused, the bindings stay");
        map_->SetValue(0);
        return;
    }
    bindings_ = map.bindings;
    mapName_ = entry.name;
    Say("Map " + entry.title + ": " + std::to_string(bindings_.size()) + " bindings");
    ShowBindings(0);
}

void MidiSettingsDialog::OnChange(bool add)
{
    MidiBinding binding;
    std::string why;
    if (!MidiBinding::Parse(Parts::ValueOf(binding_), binding, why)) {
        Say("Binding: " + why);
        binding_->Refuse();
        return;
    }
    const int index = list_->GetValue();
    if (!add && !bindings_.empty() && index >= 0 && static_cast<std::size_t>(index) < bindings_.size())
        bindings_.erase(bindings_.begin() + index);
    ReplaceBinding(bindings_, binding);
    Say("");
    ShowBindings(static_cast<int>(bindings_.size()) - 1);
}

void MidiSettingsDialog::OnDelete()
{
    const int index = list_->GetValue();
    if (bindings_.empty() || index < 0 || static_cast<std::size_t>(index) >= bindings_.size())
        return;
    bindings_.erase(bindings_.begin() + index);
    ShowBindings(index);
}

void MidiSettingsDialog::OnLearn()
{
    std::string why;
    MidiTarget target;
    if (!MidiTarget::Parse(Parts::ValueOf(target_), target, why)) {
        Say("Learn target: " + why);
        target_->Refuse();
        return;
    }
    if (!learnFrom_) {
        Say("Learning needs the surface connected to a controller");
        return;
    }
    learnTarget_ = target;
    learning_ = true;
    learnFrom_->SetCapturing(true);
    learnStatus_->SetText(zorcore::UTF8to16("Move a control for " + target.Format() + "..."));
    learnStatus_->UI_Invalidate();
    Say("");
    PollLearn();
}

void MidiSettingsDialog::PollLearn()
{
    if (!learning_ || !learnFrom_)
        return;
    if (const std::optional<MidiSource> source = learnFrom_->TakeCaptured()) {
        StopLearn();
        MidiBinding binding = MidiBinding::Make(*source, learnTarget_);
        ReplaceBinding(bindings_, binding);
        learnStatus_->SetText(zorcore::UTF8to16("Learned: " + binding.Format()));
        learnStatus_->UI_Invalidate();
        ShowBindings(static_cast<int>(bindings_.size()) - 1);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    loop_->PostDelayed(
        [this, alive] {
            if (const auto live = alive.lock(); live && *live)
                PollLearn();
        },
        kLearnPollMs);
}

void MidiSettingsDialog::StopLearn()
{
    if (learning_ && learnFrom_)
        learnFrom_->SetCapturing(false);
    learning_ = false;
}

bool MidiSettingsDialog::Validate(MidiSettings& settings, std::string& message, zorui::UI_TextField*& refused)
{
    const auto refuse = [&](const RefPtr<zorui::UI_TextField>& field, std::string text) {
        message = std::move(text);
        refused = field.get();
        return false;
    };
    const std::string first = Parts::ValueOf(in_), second = Parts::ValueOf(out_);
    if (transport_->GetValue() == 1) {
        zormidi::UdpEndpoint local, remote;
        const bool localGood = zormidi::UdpEndpoint::Parse(first, local);
        if (!localGood || !zormidi::UdpEndpoint::Parse(second, remote))
            return refuse(localGood ? out_ : in_, "Controller: \"" + (localGood ? second : first) +
                                                      "\" is not a loopback address with a port, such as 127.0.0.1:9200");
        if (local == remote)
            return refuse(out_, "Controller: the surface would read its own feedback");
        settings.transport = MidiSettings::TransportKind::Udp;
        settings.local = local;
        settings.remote = remote;
    } else {
        if (first.empty())
            return refuse(in_, "Controller: give the MIDI port's name");
        settings.transport = MidiSettings::TransportKind::Midi;
        settings.inPort = first;
        settings.outPort = second.empty() ? first : second;
    }
    if (!Number(Parts::ValueOf(rate_), settings.bytesPerSecond, 0, 1000000))
        return refuse(rate_, "Feedback rate: \"" + Parts::ValueOf(rate_) + "\" is not a number of bytes per second (0..1000000)");
    if (!Number(Parts::ValueOf(bank_), settings.bankSize, 1, MidiSettings::kMaxBank))
        return refuse(bank_, "Strips per bank: \"" + Parts::ValueOf(bank_) + "\" is not 1..64");
    settings.bindings = bindings_;
    settings.map = mapName_;
    return true;
}

void MidiSettingsDialog::Accepting()
{
    StopLearn();
}

void MidiSettingsDialog::DefaultCloseCancel()
{
    StopLearn();
    zorui::UI_Dialog::DefaultCloseCancel();
}

} // namespace zormidisurface
