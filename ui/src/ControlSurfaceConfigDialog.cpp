#include "ControlSurfaceConfigDialog.h"

#include "PluginStrings.h"

#include <zorcontrolsurfacehost/PluginLimits.h>
#include <zorcontrolsurfacehost/ControlSurfaceButtonAssignmentDialog.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorui/UI_ButtonChangedMessage.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_ControlChangedMessage.h>
#include <zorui/UI_Dialog.h>

#include <zorcore/Localizer.h>

#include <algorithm>
#include <utility>

namespace zorcontrolsurfacehost {

namespace {

using zorui::UI_ButtonChangedMessage;
using zorui::UI_ControlChangedMessage;

const char* const kLayoutName = "ControlSurfaceConfig";

} // namespace

ControlSurfaceConfigDialog::ControlSurfaceConfigDialog(const char* titleKey, zorui::HWND parent,
                                                       const Quillo::SupplierInterface* drawSupplier,
                                                       PluginList deviceClasses,
                                                       const std::vector<AssignableCommand>* assignableCommands,
                                                       ControlSurfacePluginPtr currentDevice)
    : zorui::UI_ArchivedDialog(drawSupplier, ControlSurfacePluginHost::GetInstance().GetResourceManager(),
                               kLayoutName, zorcore::Localizer::Get(titleKey), parent,
                               /*centerOnParent*/ true, /*closeBoxCancels*/ true, Quillo::FloatPoint{},
                               CustomNodeFactory(), /*resizable*/ false, zorui::kArchivedDialogOption_Modal),
      fAssignableCommands(assignableCommands),
      fCurrentDevice(std::move(currentDevice)),
      fDeviceClasses(std::move(deviceClasses)),
      fAddMode(!fCurrentDevice)
{
    const auto ok = GetNodeForIDAs<zorui::UI_Button>("OkButton");
    const auto cancel = GetNodeForIDAs<zorui::UI_Button>("CancelButton");
    fDeviceClassPopup = GetNodeForIDAs<zorui::UI_Popup>("DeviceClassPopup");
    fSettingsButton = GetNodeForIDAs<zorui::UI_Button>("Settings");
    fButtonAssignmentsButton = GetNodeForIDAs<zorui::UI_Button>("ButtonAssignments");
    fEnableChannelStripCount = GetNodeForIDAs<zorui::UI_Checkbox>("EnableChannelStripCount");
    fChannelStripCount = GetNodeForIDAs<zorui::UI_HotTextNumber>("ChannelStripCount");

    SetButtons(ok, cancel);
    FlipNodePositionsOnMac(ok, cancel);

    for (const auto& deviceClass : fDeviceClasses)
        fDeviceClassPopup->AddItem(deviceClass->GetPluginDisplayString());

    if (fCurrentDevice) {
        const auto found = std::find(fDeviceClasses.begin(), fDeviceClasses.end(), fCurrentDevice);
        if (found != fDeviceClasses.end())
            fDeviceClassPopup->SetValue(static_cast<std::int32_t>(found - fDeviceClasses.begin()));
        // An existing device keeps its class.
        fDeviceClassPopup->UI_SetDisabled(true);
    } else {
        fDeviceClassPopup->SetValue(-1);
    }

    fDeviceClassPopup->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* message) { OnDeviceClassPopupChanged(message); }));
    fSettingsButton->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [this](const UI_ButtonChangedMessage* message) { OnSettingsButtonChanged(message); }));
    fButtonAssignmentsButton->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [this](const UI_ButtonChangedMessage* message) { OnButtonAssignmentsButtonChanged(message); }));
    fEnableChannelStripCount->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* message) { OnEnableChannelStripCountChanged(message); }));

    UpdateSettingsButton();
    UpdateButtonAssignmentsButton();
}

ControlSurfaceConfigDialog::~ControlSurfaceConfigDialog() = default;

void ControlSurfaceConfigDialog::OnDeviceClassPopupChanged(const UI_ControlChangedMessage*)
{
    const std::int32_t value = fDeviceClassPopup->GetValue();
    if (value >= 0 && static_cast<std::size_t>(value) < fDeviceClasses.size()) {
        ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
        PluginList active = registry.GetActivePlugins();
        const ControlSurfacePluginPtr chosen = fDeviceClasses[static_cast<std::size_t>(value)];
        if (!fCurrentDevice) {
            active.push_back(chosen);
            fCurrentDevice = chosen;
        } else {
            const auto found = std::find(active.begin(), active.end(), fCurrentDevice);
            if (found != active.end()) {
                *found = chosen;
                fCurrentDevice = chosen;
            }
        }
        // Loads the chosen plug-in and unloads the one it replaced, so that Settings and
        // Button Assignments talk to a live plug-in.
        registry.SetActivePlugins(active);
    }
    UpdateSettingsButton();
    UpdateButtonAssignmentsButton();
}

void ControlSurfaceConfigDialog::OnSettingsButtonChanged(const UI_ButtonChangedMessage*)
{
    if (!fCurrentDevice || !fCurrentDevice->HasSettingsDialog())
        return;
    if (fCurrentDevice->RunSettingsDialog(GetPlatformWindow())) {
        // Into the settings list at once; the file is the application's to write.
        ControlSurfacePluginHost::GetInstance().SaveActivePluginSettings();
        UpdateButtonAssignmentsButton();
    }
}

bool ControlSurfaceConfigDialog::GetCommandObjectAndButtonCount(MIRVASDK_ControlSurfaceCommand*& command,
                                                                std::uint32_t& count) const
{
    if (!fCurrentDevice)
        return false;
    const MIRVASDK_ControlSurfaceSuite1* surfaceSuite = fCurrentDevice->GetControlSurfaceSuite();
    MIRVASDK_ControlSurface* surface = fCurrentDevice->GetControlSurfaceRef();
    const MIRVASDK_ControlSurfaceCommandSuite1* commandSuite = fCurrentDevice->GetControlSurfaceCommandSuite();
    if (!surfaceSuite || !surface || !commandSuite || !surfaceSuite->GetCommandRef ||
        !commandSuite->GetUserButtonCount)
        return false;
    MIRVASDK_ControlSurfaceCommand* object = nullptr;
    if (surfaceSuite->GetCommandRef(surface, &object) != MIRVASDK_Success || !object)
        return false;
    MIRVASDK_U32 buttons = 0;
    // A count past the limit is a misbehaving plug-in: its buttons are not offered.
    if (commandSuite->GetUserButtonCount(object, &buttons) != MIRVASDK_Success || buttons == 0 ||
        buttons > kMaxUserButtons)
        return false;
    command = object;
    count = buttons;
    return true;
}

void ControlSurfaceConfigDialog::OnButtonAssignmentsButtonChanged(const UI_ButtonChangedMessage*)
{
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    std::uint32_t count = 0;
    if (!GetCommandObjectAndButtonCount(command, count))
        return;
    const MIRVASDK_ControlSurfaceCommandSuite1* suite = fCurrentDevice->GetControlSurfaceCommandSuite();

    std::vector<ControlSurfaceUserButtonAssignment> records;
    for (std::uint32_t index = 0; index < count; ++index) {
        MIRVASDK_String idHandle{};
        if (!suite->GetUserButtonIDAtIndex || suite->GetUserButtonIDAtIndex(command, index, &idHandle) != MIRVASDK_Success)
            continue;

        ControlSurfaceUserButtonAssignment record;
        MIRVASDK_String nameHandle{};
        const bool named = suite->GetUserButtonDisplayName &&
                           suite->GetUserButtonDisplayName(command, &idHandle, &nameHandle) == MIRVASDK_Success;
        if (named && detail::TakePluginString(nameHandle, record.buttonName) && suite->GetUserButtonCommand) {
            MIRVASDK_String dataHandle{};
            MIRVASDK_String commandIDHandle{};
            if (suite->GetUserButtonCommand(command, &idHandle, &dataHandle, &commandIDHandle) == MIRVASDK_Success) {
                detail::TakePluginString(dataHandle, record.commandData);
                detail::TakePluginString(commandIDHandle, record.commandID);
            }
        }
        // The ID handle is the plug-in's gift in every case, listed or not.
        const bool identified = detail::TakePluginString(idHandle, record.buttonID);
        if (named && identified)
            records.push_back(std::move(record));
    }

    ControlSurfaceUserButtons buttons(records);
    zorcore::RefPtr<ControlSurfaceButtonAssignmentDialog> dialog(new ControlSurfaceButtonAssignmentDialog(
        UI_GetDrawSupplier(), GetPlatformWindow(), *fAssignableCommands, buttons));
    if (dialog->RunModal() == zorui::kUI_DialogResponse_OK && suite->SetUserButtonCommand) {
        // Every button goes back, changed or not; the plug-in's verdict is not ours to show.
        for (std::uint64_t i = 0; i < buttons.Size(); ++i) {
            const ControlSurfaceUserButtonAssignment& button = buttons[i];
            const detail::CallScopedString buttonID(button.buttonID);
            const detail::CallScopedString commandData(button.commandData);
            const detail::CallScopedString commandID(button.commandID);
            (void)suite->SetUserButtonCommand(command, buttonID.get(), commandData.get(), commandID.get());
        }
    }
    dialog.reset();
}

void ControlSurfaceConfigDialog::OnEnableChannelStripCountChanged(const UI_ControlChangedMessage*)
{
    // Channel strips are not configured here.
}

void ControlSurfaceConfigDialog::UpdateSettingsButton()
{
    fSettingsButton->UI_SetDisabled(!(fCurrentDevice && fCurrentDevice->HasSettingsDialog()));
}

void ControlSurfaceConfigDialog::UpdateButtonAssignmentsButton()
{
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    std::uint32_t count = 0;
    fButtonAssignmentsButton->UI_SetDisabled(!GetCommandObjectAndButtonCount(command, count));
}

void ControlSurfaceConfigDialog::DefaultCloseCancel()
{
    if (fAddMode && fCurrentDevice) {
        ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
        PluginList active = registry.GetActivePlugins();
        const auto found = std::find(active.begin(), active.end(), fCurrentDevice);
        if (found != active.end())
            active.erase(found);
        registry.SetActivePlugins(active);
        fCurrentDevice.reset();
    }
    zorui::UI_ArchivedDialog::DefaultCloseCancel();
}

} // namespace zorcontrolsurfacehost
