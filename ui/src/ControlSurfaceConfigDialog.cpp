/*
 * Runs a modal dialog around one plug-in, currentDevice_, which may be null until the user picks a
 * class. The constructor connects the controls to handlers; these act on ControlSurfacePluginHost
 * or on the plug-in itself, then rerun the Update methods, which work out the state of the
 * controls afresh from currentDevice_. The popup and deviceClasses_ share one order, so a popup
 * value is an index into that list. GetCommandObjectAndButtonCount decides both whether Button
 * Assignments is enabled and whether a click on it goes ahead. DefaultCloseCancel relies on
 * addMode_ to know whether an activation has to be undone.
 */
#include "ControlSurfaceConfigDialog.h"

#include "sdk/src/PluginStrings.h"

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

// Names the layout archive that the base class loads through the host's resource manager.
const char* const kLayoutName = "ControlSurfaceConfig";

} // namespace

// addMode_ is worked out from the member currentDevice_, not from the parameter, which has been
// moved from by then. This holds because the class declares currentDevice_ before addMode_, and
// members are initialized in declaration order; swapping the two fields would read an
// uninitialized pointer.
ControlSurfaceConfigDialog::ControlSurfaceConfigDialog(const char* titleKey, zorui::HWND parent,
                                                       const Quillo::SupplierInterface* drawSupplier,
                                                       PluginList deviceClasses,
                                                       const std::vector<AssignableCommand>* assignableCommands,
                                                       ControlSurfacePluginPtr currentDevice)
    : zorui::UI_ArchivedDialog(drawSupplier, ControlSurfacePluginHost::GetInstance().GetResourceManager(),
                               kLayoutName, zorcore::Localizer::Get(titleKey), parent,
                               /*centerOnParent*/ true, /*closeBoxCancels*/ true, Quillo::FloatPoint{},
                               CustomNodeFactory(), /*resizable*/ false, zorui::kArchivedDialogOption_Modal),
      assignableCommands_(assignableCommands),
      currentDevice_(std::move(currentDevice)),
      deviceClasses_(std::move(deviceClasses)),
      addMode_(!currentDevice_)
{
    // The IDs have to match those in the layout. OK and Cancel are needed only while the dialog is
    // set up, so they stay local; the other controls are kept for the handlers and Update methods.
    const auto ok = GetNodeForIDAs<zorui::UI_Button>("OkButton");
    const auto cancel = GetNodeForIDAs<zorui::UI_Button>("CancelButton");
    deviceClassPopup_ = GetNodeForIDAs<zorui::UI_Popup>("DeviceClassPopup");
    settingsButton_ = GetNodeForIDAs<zorui::UI_Button>("Settings");
    buttonAssignmentsButton_ = GetNodeForIDAs<zorui::UI_Button>("ButtonAssignments");
    enableChannelStripCount_ = GetNodeForIDAs<zorui::UI_Checkbox>("EnableChannelStripCount");
    channelStripCount_ = GetNodeForIDAs<zorui::UI_HotTextNumber>("ChannelStripCount");
    ownProcess_ = GetNodeForIDAs<zorui::UI_Checkbox>("OwnProcess");

    SetButtons(ok, cancel);
    // Mac dialogs conventionally put OK and Cancel in the opposite order.
    FlipNodePositionsOnMac(ok, cancel);

    // Items go in without sorting or skipping, which keeps popup value n equal to
    // deviceClasses_[n]. OnDeviceClassPopupChanged depends on that.
    for (const auto& deviceClass : deviceClasses_)
        deviceClassPopup_->AddItem(deviceClass->GetPluginDisplayString());

    if (currentDevice_) {
        // Compares plug-in pointers, so the list has to hold the very object that is being
        // configured for its class to show as selected.
        const auto found = std::find(deviceClasses_.begin(), deviceClasses_.end(), currentDevice_);
        if (found != deviceClasses_.end())
            deviceClassPopup_->SetValue(static_cast<std::int32_t>(found - deviceClasses_.begin()));
        // An existing device keeps its class.
        deviceClassPopup_->UI_SetDisabled(true);
    } else {
        // -1 stands for no choice yet; OnDeviceClassPopupChanged ignores negative values, so
        // nothing is activated until the user picks a class.
        deviceClassPopup_->SetValue(-1);
    }

    // Connected after the popup got its starting value, so that setting it cannot reach the
    // handler and change the host's active list. The callbacks hold a bare this and must not be
    // called once the dialog is gone.
    deviceClassPopup_->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* message) { OnDeviceClassPopupChanged(message); }));
    settingsButton_->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [this](const UI_ButtonChangedMessage* message) { OnSettingsButtonChanged(message); }));
    buttonAssignmentsButton_->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
        [this](const UI_ButtonChangedMessage* message) { OnButtonAssignmentsButtonChanged(message); }));
    enableChannelStripCount_->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* message) { OnEnableChannelStripCountChanged(message); }));
    ownProcess_->NotifyWhenChanged(zorui::MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* message) { OnOwnProcessChanged(message); }));

    // Sets the starting state. In Add mode there is no device yet, so all three controls start out
    // disabled.
    UpdateSettingsButton();
    UpdateButtonAssignmentsButton();
    UpdateOwnProcessBox();
}

ControlSurfaceConfigDialog::~ControlSurfaceConfigDialog() = default;

void ControlSurfaceConfigDialog::OnDeviceClassPopupChanged(const UI_ControlChangedMessage*)
{
    const std::int32_t value = deviceClassPopup_->GetValue();
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    if (value >= 0 && static_cast<std::size_t>(value) < deviceClasses_.size()) {
        ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
        // Works on a copy of the host's list; the host sees the change only through
        // SetActivePlugins below. With A and B active, picking C gives A, B, C. Picking D next
        // finds C through currentDevice_ and replaces it in place, giving A, B, D, so trying out
        // several classes adds just one device.
        PluginList active = registry.GetActivePlugins();
        const ControlSurfacePluginPtr chosen = deviceClasses_[static_cast<std::size_t>(value)];
        if (!currentDevice_) {
            active.push_back(chosen);
            currentDevice_ = chosen;
        } else {
            const auto found = std::find(active.begin(), active.end(), currentDevice_);
            // currentDevice_ moves on only together with its list entry. If the old device is no
            // longer active, both stay as they are.
            if (found != active.end()) {
                *found = chosen;
                currentDevice_ = chosen;
            }
        }
        // Loads the chosen plug-in and unloads the one it replaced, so that Settings and
        // Button Assignments talk to a live plug-in.
        registry.SetActivePlugins(active);
    }
    // These come after SetActivePlugins because they question the plug-in, which has to be loaded
    // by then.
    UpdateSettingsButton();
    UpdateButtonAssignmentsButton();
    UpdateOwnProcessBox();
}

void ControlSurfaceConfigDialog::OnOwnProcessChanged(const UI_ControlChangedMessage*)
{
    // The setting is stored under a plug-in ID, so without a device there is nothing to store it
    // for.
    if (!currentDevice_)
        return;
    // Reloads an active device in its new home; the application hears it leave and return.
    ControlSurfacePluginHost::GetInstance().SetRunInOwnProcess(currentDevice_->GetPluginID(), ownProcess_->GetValue());
    // The reload may change what the plug-in offers, so its settings dialog and command object are
    // asked for again. The checkbox is also read back from the host, so it shows the stored state
    // rather than the click.
    UpdateSettingsButton();
    UpdateButtonAssignmentsButton();
    UpdateOwnProcessBox();
}

void ControlSurfaceConfigDialog::UpdateOwnProcessBox()
{
    ownProcess_->UI_SetDisabled(!currentDevice_);
    // The null test has to come first, as it guards the GetPluginID call; without a device the box
    // is shown unchecked.
    ownProcess_->SetValue(currentDevice_ &&
                          ControlSurfacePluginHost::GetInstance().GetRunInOwnProcess(currentDevice_->GetPluginID()));
}

void ControlSurfaceConfigDialog::OnSettingsButtonChanged(const UI_ButtonChangedMessage*)
{
    // Repeats the condition that UpdateSettingsButton uses, so a press that arrives without a
    // usable device does nothing.
    if (!currentDevice_ || !currentDevice_->HasSettingsDialog())
        return;
    // The platform window becomes the parent of the plug-in's own dialog. Settings are saved only
    // when that dialog returns true.
    if (currentDevice_->RunSettingsDialog(GetPlatformWindow())) {
        // Into the settings list at once; the file is the application's to write.
        ControlSurfacePluginHost::GetInstance().SaveActivePluginSettings();
        // New settings may alter the number of user buttons the plug-in reports, so the button is
        // evaluated again.
        UpdateButtonAssignmentsButton();
    }
}

// Walks from the device to its surface, from there to the command object, and then to the count.
// Suites and their function pointers are tested before use, because a plug-in may leave them out.
// The out parameters are written only on success, so callers must look at the result first.
bool ControlSurfaceConfigDialog::GetCommandObjectAndButtonCount(MIRVASDK_ControlSurfaceCommand*& command,
                                                                std::uint32_t& count) const
{
    if (!currentDevice_)
        return false;
    const MIRVASDK_ControlSurfaceSuite1* surfaceSuite = currentDevice_->GetControlSurfaceSuite();
    MIRVASDK_ControlSurface* surface = currentDevice_->GetControlSurfaceRef();
    const MIRVASDK_ControlSurfaceCommandSuite1* commandSuite = currentDevice_->GetControlSurfaceCommandSuite();
    if (!surfaceSuite || !surface || !commandSuite || !surfaceSuite->GetCommandRef ||
        !commandSuite->GetUserButtonCount)
        return false;
    // Starts as null so that a plug-in which reports success without filling in the object is
    // still turned down.
    MIRVASDK_ControlSurfaceCommand* object = nullptr;
    if (surfaceSuite->GetCommandRef(surface, &object) != MIRVASDK_Success || !object)
        return false;
    // Zero means there is nothing to assign and counts as failure; a count of exactly
    // kMaxUserButtons is still accepted.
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
    // Fetched anew on each click rather than cached, since a change of class, a reload or new
    // settings may have replaced the command object.
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    std::uint32_t count = 0;
    if (!GetCommandObjectAndButtonCount(command, count))
        return;
    // Not null here: the successful call above has already tested both the device and this suite.
    const MIRVASDK_ControlSurfaceCommandSuite1* suite = currentDevice_->GetControlSurfaceCommandSuite();

    std::vector<ControlSurfaceUserButtonAssignment> records;
    // A button whose ID cannot be read is skipped, so records may be shorter than count. If index
    // 2 of 4 fails, the records hold buttons 0, 1 and 3. From here on a button is known by its ID,
    // not by its position.
    for (std::uint32_t index = 0; index < count; ++index) {
        MIRVASDK_String idHandle{};
        if (!suite->GetUserButtonIDAtIndex || suite->GetUserButtonIDAtIndex(command, index, &idHandle) != MIRVASDK_Success)
            continue;

        // The name and the command are both looked up through idHandle, so the handle may be taken
        // over only after those calls.
        ControlSurfaceUserButtonAssignment record;
        MIRVASDK_String nameHandle{};
        const bool named = suite->GetUserButtonDisplayName &&
                           suite->GetUserButtonDisplayName(command, &idHandle, &nameHandle) == MIRVASDK_Success;
        if (named && detail::TakePluginString(nameHandle, record.buttonName) && suite->GetUserButtonCommand) {
            MIRVASDK_String dataHandle{};
            MIRVASDK_String commandIDHandle{};
            // A button whose command cannot be read keeps an empty assignment and is still listed.
            if (suite->GetUserButtonCommand(command, &idHandle, &dataHandle, &commandIDHandle) == MIRVASDK_Success) {
                detail::TakePluginString(dataHandle, record.commandData);
                detail::TakePluginString(commandIDHandle, record.commandID);
            }
        }
        // The ID handle is the plug-in's gift in every case, listed or not.
        const bool identified = detail::TakePluginString(idHandle, record.buttonID);
        // A button is listed only with both: the user needs a name to recognise it, and the
        // write-back needs the ID to address it.
        if (named && identified)
            records.push_back(std::move(record));
    }

    // The dialog is given this collection, and the write-back below reads from it, not from
    // records.
    ControlSurfaceUserButtons buttons(records);
    zorcore::RefPtr<ControlSurfaceButtonAssignmentDialog> dialog(new ControlSurfaceButtonAssignmentDialog(
        UI_GetDrawSupplier(), GetPlatformWindow(), *assignableCommands_, buttons));
    if (dialog->RunModal() == zorui::kUI_DialogResponse_OK && suite->SetUserButtonCommand) {
        // Every button goes back, changed or not; the plug-in's verdict is not ours to show.
        for (std::uint64_t i = 0; i < buttons.Size(); ++i) {
            const ControlSurfaceUserButtonAssignment& button = buttons[i];
            // Named locals keep the three strings alive until the call below has returned.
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
    settingsButton_->UI_SetDisabled(!(currentDevice_ && currentDevice_->HasSettingsDialog()));
}

// Only the success of the lookup matters here; the command and count are dropped, and a click
// fetches them again.
void ControlSurfaceConfigDialog::UpdateButtonAssignmentsButton()
{
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    std::uint32_t count = 0;
    buttonAssignmentsButton_->UI_SetDisabled(!GetCommandObjectAndButtonCount(command, count));
}

// In Add mode, takes the chosen device out of the host's active list before the base class handles
// the cancel. With A and B active and C just picked, the list goes from A, B, C back to A, B.
void ControlSurfaceConfigDialog::DefaultCloseCancel()
{
    // A set currentDevice_ alone is no proof of an addition, because Configure mode has one from
    // the start; addMode_ tells them apart. If nothing was picked, there is nothing to undo.
    if (addMode_ && currentDevice_) {
        ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
        PluginList active = registry.GetActivePlugins();
        const auto found = std::find(active.begin(), active.end(), currentDevice_);
        if (found != active.end())
            active.erase(found);
        registry.SetActivePlugins(active);
        // With the pointer cleared, a repeated call skips this block.
        currentDevice_.reset();
    }
    // Runs in both modes, and last, so that the host's list is already restored when the base
    // class takes over.
    zorui::UI_ArchivedDialog::DefaultCloseCancel();
}

} // namespace zorcontrolsurfacehost
