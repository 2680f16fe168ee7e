#pragma once

#include <zorcontrolsurfacehost/AssignableCommand.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/Export.h>

#include <zorui/KeyboardEvent.h>
#include <zorui/PlatformWindow.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_NodeBuilder.h>
#include <zorui/UI_SubView.h>

#include <quillo/FloatPoint.h>
#include <quillo/FloatRect.h>
#include <quillo/TextTruncation.h>

#include <zorcore/RefCounted.h>
#include <zorcore/UString.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quillo {
class Context;
class SupplierInterface;
} // namespace Quillo

namespace zorui {
class UI_ButtonChangedMessage;
}

namespace zorcontrolsurfacehost {

// The panel in which the user manages the active control surfaces: one row per active device
// (its position and its class) and Edit, Add and Remove. The application places it in a
// window of its own. Add and Edit open the configuration dialog, which changes the registry's
// active list itself; the panel refreshes its rows when that dialog ends with OK. Remove
// deactivates the selected device at once. UI thread only.
class ZORCSH_API ControlSurfaceListEditor : public zorui::UI_SubView {
public:
    static constexpr std::uint32_t kDeviceListColumnID_Position = 1;
    static constexpr std::uint32_t kDeviceListColumnID_Type = 2;

    // Walks the plug-in folder (loading modules that are new there) and takes the registry's
    // plug-ins and active list. The commands are handed to every configuration dialog. A
    // layout node missing or of the wrong class raises the invalid-type-conversion error.
    ControlSurfaceListEditor(const Quillo::SupplierInterface* drawSupplier,
                             const std::vector<AssignableCommand>& assignableCommands);
    ~ControlSurfaceListEditor() override;

    // Insert adds, Return edits and Delete removes, as the buttons do (while they are enabled).
    bool UI_DoKeyPress(const zorui::KeyboardEvent& event) override;

private:
    using PluginList = std::vector<ControlSurfacePluginPtr>;

    void BuildNodes();
    zorcore::RefPtr<zorui::UI_Node> GetNodeForID(const std::string& id) const;
    void UpdateDeviceListUI();

    void OnDrawDeviceListCell(Quillo::Context* context, zorui::UI_MultiColumnTreeRowPtr row,
                              std::uint32_t columnIndex, Quillo::FloatRect cellRect);
    void OnDeviceListRowSelectionChanged(const zorui::UI_MultiColumnTree::RowList& selectedRows);
    void OnDeviceListRowDoubleClicked(zorui::UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point,
                                      zorui::ModifierFlags modifiers, std::uint32_t clickCount);
    void OnAddButtonChanged(const zorui::UI_ButtonChangedMessage* message);
    void OnRemoveButtonChanged(const zorui::UI_ButtonChangedMessage* message);
    void OnEditButtonChanged(const zorui::UI_ButtonChangedMessage* message);
    void EditSelectedDevice();
    // Runs a configuration dialog; on OK takes the registry's active list again.
    void RunConfigDialog(const char* titleKey, const PluginList& deviceClasses,
                         const ControlSurfacePluginPtr& currentDevice);

    PluginList GetUnassignedPlugins() const;
    zorui::HWND GetPlatformWindow() const;

    const Quillo::SupplierInterface* drawSupplier_;
    std::vector<AssignableCommand> assignableCommands_;
    zorui::UI_NodeBuilder::NodeMap nodesByID_;
    std::map<zorui::UI_MultiColumnTreeRowPtr, std::uint64_t> rowPositions_;
    zorcore::RefPtr<zorui::UI_Button> editButton_;
    zorcore::RefPtr<zorui::UI_Button> removeButton_;
    zorui::UI_MultiColumnTreePtr deviceList_;
    PluginList allPlugins_;
    PluginList activeDevices_;
    zorcore::RefPtr<zorui::UI_Node> rootNode_;
};

using ControlSurfaceListEditorPtr = zorcore::RefPtr<ControlSurfaceListEditor>;

} // namespace zorcontrolsurfacehost
