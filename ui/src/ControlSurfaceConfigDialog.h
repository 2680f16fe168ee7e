#pragma once

#include <zorcontrolsurfacehost/AssignableCommand.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorui/PlatformWindow.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Checkbox.h>
#include <zorui/UI_HotTextNumber.h>
#include <zorui/UI_Popup.h>

#include <zorcore/RefCounted.h>

#include <cstdint>
#include <vector>

namespace Quillo {
class SupplierInterface;
}

namespace zorui {
class UI_ButtonChangedMessage;
class UI_ControlChangedMessage;
} // namespace zorui

namespace zorcontrolsurfacehost {

// Adds a new control surface or configures an existing one: the device class, the plug-in's
// own settings dialog and its user-button assignments. Every choice takes effect at once (the
// registry's active list, its settings list, the plug-in's buttons); OK only closes. Cancel
// takes back the activation of an added device. Made and run only by the device list editor.
class ControlSurfaceConfigDialog : public zorui::UI_ArchivedDialog {
public:
    using PluginList = std::vector<ControlSurfacePluginPtr>;

    // Without a current device the dialog adds one (Add mode); with one it configures that
    // device and its class cannot be changed. The commands must outlive the dialog.
    ControlSurfaceConfigDialog(const char* titleKey, zorui::HWND parent, const Quillo::SupplierInterface* drawSupplier,
                               PluginList deviceClasses, const std::vector<AssignableCommand>* assignableCommands,
                               ControlSurfacePluginPtr currentDevice);
    ~ControlSurfaceConfigDialog() override;

    void DefaultCloseCancel() override;

private:
    void OnDeviceClassPopupChanged(const zorui::UI_ControlChangedMessage* message);
    void OnSettingsButtonChanged(const zorui::UI_ButtonChangedMessage* message);
    void OnButtonAssignmentsButtonChanged(const zorui::UI_ButtonChangedMessage* message);
    void OnEnableChannelStripCountChanged(const zorui::UI_ControlChangedMessage* message);
    // "Run in its own process": stored with the device's settings, applied at once.
    void OnOwnProcessChanged(const zorui::UI_ControlChangedMessage* message);
    void UpdateOwnProcessBox();
    void UpdateSettingsButton();
    void UpdateButtonAssignmentsButton();

    // The current device's command object and user-button count; false when any step fails
    // or the count is 0.
    bool GetCommandObjectAndButtonCount(MIRVASDK_ControlSurfaceCommand*& command, std::uint32_t& count) const;

    const std::vector<AssignableCommand>* assignableCommands_;
    zorcore::RefPtr<zorui::UI_Popup> deviceClassPopup_;
    zorcore::RefPtr<zorui::UI_Button> settingsButton_;
    zorcore::RefPtr<zorui::UI_Button> buttonAssignmentsButton_;
    zorcore::RefPtr<zorui::UI_Checkbox> enableChannelStripCount_;
    zorcore::RefPtr<zorui::UI_HotTextNumber> channelStripCount_;
    zorcore::RefPtr<zorui::UI_Checkbox> ownProcess_;
    ControlSurfacePluginPtr currentDevice_;
    PluginList deviceClasses_;
    // Fixed at construction: a chosen class gives an Add-mode dialog a current device too.
    bool addMode_;
};

} // namespace zorcontrolsurfacehost
