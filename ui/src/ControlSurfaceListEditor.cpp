/*
 * Shows the active control surfaces as a numbered list and lets the user add, configure and remove
 * them. The constructor copies the host's plug-ins into allPlugins_ and the active ones into
 * activeDevices_, builds the nodes from a layout and connects the callbacks. rowPositions_ links a
 * row to its index in activeDevices_, so each change to that list must be followed by
 * UpdateDeviceListUI, which rebuilds rows and map together. Remove edits the list and hands it to
 * the host; Add and Edit leave the host to ControlSurfaceConfigDialog and read the list back after
 * OK.
 */
#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>

#include "CellText.h"
#include "ControlSurfaceConfigDialog.h"

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/OS_ResourceManager.h>
#include <zorui/OS_Window.h>
#include <zorui/UI_ButtonChangedMessage.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_MultiColumnTreeHeaderRow.h>
#include <zorui/UI_MultiColumnTreeRow.h>

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>

#include <zorcore/Localizer.h>

#include <algorithm>
#include <string>
#include <unordered_set>

namespace zorcontrolsurfacehost {

namespace {

using zorui::UI_ButtonChangedMessage;
using zorui::UI_MultiColumnTree;
using zorui::UI_MultiColumnTreeRowPtr;

// BuildNodes loads the XML resource of this name.
const char* const kLayoutName = "ControlSurfaceListEditor";
const char* const kAddDialogTitle = "$$$/zorcontrolsurfacehost/ConfigDialog/AddDialogTitle=Add Control Surface";
const char* const kConfigureDialogTitle =
    "$$$/zorcontrolsurfacehost/ConfigDialog/ConfigureDialogTitle=Configure Control Surface";
const char* const kDeviceClassColumnTitle = "$$$/zorcontrolsurfacehost/DeviceList/DeviceClass=Device Class";

constexpr float kPositionColumnWidth = 24.0f;
constexpr float kTypeColumnWidth = 180.0f;

} // namespace

ControlSurfaceListEditor::ControlSurfaceListEditor(const Quillo::SupplierInterface* drawSupplier,
                                                   const std::vector<AssignableCommand>& assignableCommands)
    : drawSupplier_(drawSupplier), assignableCommands_(assignableCommands)
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    // Loads modules that are new in the folder, so that they can be offered.
    registry.EnumeratePlugins(true);
    // Copied after the enumeration, or newly found modules would be missing. GetUnassignedPlugins
    // picks from this copy and does not enumerate again.
    allPlugins_.assign(registry.PluginBegin(), registry.PluginEnd());
    activeDevices_ = registry.GetActivePlugins();

    // Has to run before the lookups below, because it fills the map that GetNodeForID searches.
    BuildNodes();
    // The panel fills the window the application puts it in, also when that grows.
    UI_SetLayoutBinding(zorui::kUI_Binding_Right | zorui::kUI_Binding_Bottom);

    // The Add button is not kept as a member: its state never depends on the selection, and
    // UI_DoKeyPress looks it up again when needed.
    const auto addButton = zorui::UI_NodeCast<zorui::UI_Button>(GetNodeForID("AddButton"));
    removeButton_ = zorui::UI_NodeCast<zorui::UI_Button>(GetNodeForID("RemoveButton"));
    editButton_ = zorui::UI_NodeCast<zorui::UI_Button>(GetNodeForID("EditButton"));
    deviceList_ = zorui::UI_NodeCast<UI_MultiColumnTree>(GetNodeForID("DeviceList"));

    // The list is flat, with one row per active device.
    deviceList_->SetAllowChildren(false);
    deviceList_->SetIndicateFocus(true);
    // Having no selection is a normal state, which is why the handlers test for an empty selection
    // before they use it.
    deviceList_->SetSupportNoneSelected(true);
    deviceList_->SetSupportDeselectAllOnEmptyTreeClick(true);
    // Edit and Remove act on the first selected row only, so allowing several would leave the
    // others ignored.
    deviceList_->SetSupportMultipleSelections(false);
    deviceList_->SetFullRowSelection(true);
    deviceList_->SetSupportNonArrowKeysToSelectRow(false);

    // The callbacks hold a bare this and must not be called after the editor is gone.
    deviceList_->SetRowsSelectionChangedCallback(
        zorui::MakeUI_Callback<void(const UI_MultiColumnTree::RowList&)>(
            [this](const UI_MultiColumnTree::RowList& rows) { OnDeviceListRowSelectionChanged(rows); }));
    deviceList_->SetRowDoubleClickedCallback(
        zorui::MakeUI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, zorui::ModifierFlags,
                                    std::uint32_t)>(
            [this](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point, zorui::ModifierFlags modifiers,
                   std::uint32_t clicks) { OnDeviceListRowDoubleClicked(std::move(row), point, modifiers, clicks); }));

    // Columns are known by ID. The draw callback receives a column index and translates it through
    // this header, so the drawing code does not depend on the column order.
    const zorui::UI_MultiColumnTreeHeaderRowPtr header = deviceList_->CreateHeaderRow();
    header->AppendColumn(zorcore::UString(), kDeviceListColumnID_Position);
    header->AppendColumn(zorcore::Localizer::Get(kDeviceClassColumnTitle), kDeviceListColumnID_Type);
    // Widths are set by column ID, so the columns have to be appended first.
    header->SetColumnWidth(kDeviceListColumnID_Position, kPositionColumnWidth);
    header->SetColumnWidth(kDeviceListColumnID_Type, kTypeColumnWidth);

    // Rows carry no text of their own. Each cell is drawn from activeDevices_ on demand, so the
    // list and the map have to be right whenever the tree repaints.
    deviceList_->SetDrawCellOfRowCallback(
        zorui::MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>(
            [this](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column,
                   Quillo::FloatRect rect) { OnDrawDeviceListCell(context, std::move(row), column, rect); }));

    using ButtonFunction = void(const UI_ButtonChangedMessage*);
    addButton->NotifyWhenChanged(zorui::MakeUI_Callback<ButtonFunction>(
        [this](const UI_ButtonChangedMessage* message) { OnAddButtonChanged(message); }));
    removeButton_->NotifyWhenChanged(zorui::MakeUI_Callback<ButtonFunction>(
        [this](const UI_ButtonChangedMessage* message) { OnRemoveButtonChanged(message); }));
    editButton_->NotifyWhenChanged(zorui::MakeUI_Callback<ButtonFunction>(
        [this](const UI_ButtonChangedMessage* message) { OnEditButtonChanged(message); }));
    // Sets the starting state of the two buttons; later changes come through the selection
    // callback.
    const bool selected = deviceList_->IsAnyRowSelected();
    removeButton_->UI_SetDisabled(!selected);
    editButton_->UI_SetDisabled(!selected);

    // Comes last, when the columns and callbacks that the rows rely on are in place.
    UpdateDeviceListUI();
}

ControlSurfaceListEditor::~ControlSurfaceListEditor() = default;

// Maps Insert, Enter and Delete to Add, Edit and Remove. Key releases and combinations such as
// Ctrl+Delete are not handled and return false. Going through the buttons means that a key obeys
// the same enabled state as a click, and a mapped key returns true even when its button is
// disabled.
bool ControlSurfaceListEditor::UI_DoKeyPress(const zorui::KeyboardEvent& event)
{
    if (!event.IsKeyDown() || event.GetModifiers() != zorui::kModifier_None)
        return false;
    zorcore::RefPtr<zorui::UI_Button> button;
    switch (event.GetCode()) {
    case zorui::kKeyboardCode_Insert:
        button = zorui::UI_NodeCast<zorui::UI_Button>(GetNodeForID("AddButton"));
        break;
    case zorui::kKeyboardCode_Enter:
        button = editButton_;
        break;
    case zorui::kKeyboardCode_Delete:
        button = removeButton_;
        break;
    default:
        return false;
    }
    button->Press(); // nothing while it is disabled
    return true;
}

// Reads the XML layout from the host's resources and turns it into child nodes. Build also fills
// nodesByID_, through which the constructor finds the controls.
void ControlSurfaceListEditor::BuildNodes()
{
    const zorui::OS_ResourceManager* resources = ControlSurfacePluginHost::GetInstance().GetResourceManager();
    if (!resources)
        return;
    std::vector<unsigned char> bytes;
    if (!resources->GetBinary(kLayoutName, "xml", bytes))
        return;
    // The builder takes a string; the bytes are copied by range, so they need no terminating zero.
    const std::string archive(bytes.begin(), bytes.end());
    zorcore::RefPtr<zorui::UI_Node> root = zorui::UI_NodeBuilder(archive).Build(drawSupplier_, nodesByID_);
    UI_AppendChild(root);
    root->UI_Show();
    // The editor takes on the size of the layout's root node.
    UI_SetLocalRect(root->UI_GetLocalRect());
    rootNode_ = root;
}

// Returns null for an unknown ID and, unlike operator[], adds no empty entry to the map.
zorcore::RefPtr<zorui::UI_Node> ControlSurfaceListEditor::GetNodeForID(const std::string& id) const
{
    const auto found = nodesByID_.find(id);
    return found == nodesByID_.end() ? nullptr : found->second;
}

// Discards all rows and creates new ones from activeDevices_. Row pointers obtained before this
// call are no longer in rowPositions_ afterwards.
void ControlSurfaceListEditor::UpdateDeviceListUI()
{
    // The selection goes with the rows; its callback keeps Edit and Remove in step.
    deviceList_->RemoveAllRows(true);
    rowPositions_.clear();
    for (std::uint64_t i = 0; i < activeDevices_.size(); ++i) {
        UI_MultiColumnTreeRowPtr row(new zorui::UI_MultiColumnTreeRow());
        // Recorded before the row is appended, so that a callback during the append can already
        // find its position.
        rowPositions_[row] = i;
        // The second argument is true for every row but the last: three devices give true, true,
        // false. An empty list appends nothing.
        deviceList_->AppendRow(row, i + 1 < activeDevices_.size());
    }
}

void ControlSurfaceListEditor::OnDrawDeviceListCell(Quillo::Context* context, UI_MultiColumnTreeRowPtr row,
                                                    std::uint32_t columnIndex, Quillo::FloatRect cellRect)
{
    const zorui::UI_MultiColumnTreeHeaderRowPtr header = deviceList_->GetHeaderRow();
    // Without a header the ID falls back to 0.
    const std::uint32_t columnID = header ? header->GetColumnAt(columnIndex) : 0;
    const auto found = rowPositions_.find(row);
    // A row that is not in the map has no device behind it, so nothing is drawn.
    if (found == rowPositions_.end())
        return;
    const std::uint64_t position = found->second;

    zorcore::UString text;
    // Positions count from 0 but are shown from 1, so the first device reads "1".
    if (columnID == kDeviceListColumnID_Position)
        text = zorcore::AsciiToUTF16(std::to_string(position + 1));
    else if (columnID == kDeviceListColumnID_Type && position < activeDevices_.size())
        text = activeDevices_[position]->GetPluginDisplayString();
    else
        return;
    // Text that is too long for the cell is cut at its end.
    if (context)
        detail::DrawCellText(*context, cellRect, text, deviceList_->UI_IsDisabled(), Quillo::kTextTruncation_End);
}

void ControlSurfaceListEditor::OnDeviceListRowSelectionChanged(const UI_MultiColumnTree::RowList&)
{
    // Asks the tree instead of using the rows passed in, the same test as in the constructor.
    const bool selected = deviceList_->IsAnyRowSelected();
    removeButton_->UI_SetDisabled(!selected);
    editButton_->UI_SetDisabled(!selected);
}

void ControlSurfaceListEditor::OnDeviceListRowDoubleClicked(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&,
                                                            zorui::ModifierFlags, std::uint32_t)
{
    EditSelectedDevice();
}

void ControlSurfaceListEditor::OnAddButtonChanged(const UI_ButtonChangedMessage*)
{
    // When every known plug-in is already active there is nothing to offer, and no dialog opens.
    const PluginList unassigned = GetUnassignedPlugins();
    if (unassigned.empty())
        return;
    // The null device is what puts the dialog into Add mode.
    RunConfigDialog(kAddDialogTitle, unassigned, nullptr);
}

// Erases the selected device from the local list, then gives the host the whole shortened list.
// With A, B and C active, removing row 1 leaves A and C.
void ControlSurfaceListEditor::OnRemoveButtonChanged(const UI_ButtonChangedMessage*)
{
    const UI_MultiColumnTree::RowList selected = deviceList_->GetSelectedRows();
    if (!selected.empty()) {
        // The row is translated through the map, and the bounds test guards the erase, since
        // erasing past the end is undefined.
        const auto found = rowPositions_.find(selected.front());
        if (found != rowPositions_.end() && found->second < activeDevices_.size()) {
            activeDevices_.erase(activeDevices_.begin() + static_cast<std::ptrdiff_t>(found->second));
            ControlSurfacePluginHost::GetInstance().SetActivePlugins(activeDevices_);
        }
    }
    // Devices behind the removed one have moved up, so the old row positions are stale and have to
    // be rebuilt.
    UpdateDeviceListUI();
}

void ControlSurfaceListEditor::OnEditButtonChanged(const UI_ButtonChangedMessage*)
{
    EditSelectedDevice();
}

// Serves both the Edit button and a double-click. Without a selected row it does nothing.
void ControlSurfaceListEditor::EditSelectedDevice()
{
    const UI_MultiColumnTree::RowList selected = deviceList_->GetSelectedRows();
    if (selected.empty())
        return;
    const auto found = rowPositions_.find(selected.front());
    if (found == rowPositions_.end() || found->second >= activeDevices_.size())
        return;
    // A copy, not a reference into the list: RunConfigDialog replaces activeDevices_ after OK,
    // which would leave a reference dangling.
    const ControlSurfacePluginPtr device = activeDevices_[found->second];
    // The device itself is active and so missing from the unassigned plug-ins; it is put in front
    // so that the dialog can find and show its class. With A and B active out of A, B, C and D,
    // editing B offers B, C, D.
    PluginList deviceClasses{device};
    const PluginList unassigned = GetUnassignedPlugins();
    deviceClasses.insert(deviceClasses.end(), unassigned.begin(), unassigned.end());
    RunConfigDialog(kConfigureDialogTitle, deviceClasses, device);
}

void ControlSurfaceListEditor::RunConfigDialog(const char* titleKey, const PluginList& deviceClasses,
                                               const ControlSurfacePluginPtr& currentDevice)
{
    // The dialog stores the address of the commands, which is valid because it is released before
    // this method returns.
    zorcore::RefPtr<ControlSurfaceConfigDialog> dialog(new ControlSurfaceConfigDialog(
        titleKey, GetPlatformWindow(), drawSupplier_, deviceClasses, &assignableCommands_, currentDevice));
    // By the time OK comes back the dialog has already changed the host, so the local list is read
    // from there. Otherwise it is kept as it is: in Add mode the dialog itself takes a cancelled
    // device out of the host's list.
    if (dialog->RunModal() == zorui::kUI_DialogResponse_OK) {
        activeDevices_ = ControlSurfacePluginHost::GetInstance().GetActivePlugins();
        UpdateDeviceListUI();
    }
    dialog.reset();
}

// Returns the known plug-ins that are not active, in the order of allPlugins_. With A, B and C
// known and B active, the result is A, C.
ControlSurfaceListEditor::PluginList ControlSurfaceListEditor::GetUnassignedPlugins() const
{
    // By object, not by identifier: two modules may report the same one.
    const std::unordered_set<const ControlSurfacePlugin*> active = [this] {
        // The raw pointers serve only as keys for this one call; activeDevices_ keeps the plug-ins
        // alive meanwhile.
        std::unordered_set<const ControlSurfacePlugin*> set;
        for (const auto& plugin : activeDevices_)
            set.insert(plugin.get());
        return set;
    }();
    PluginList unassigned;
    for (const auto& plugin : allPlugins_) {
        if (!active.count(plugin.get()))
            unassigned.push_back(plugin);
    }
    return unassigned;
}

// Gives the dialogs their parent window. The result is null while the topmost node is not an
// OS_Window, for example before the editor has been placed in one; dynamic_cast also accepts a
// null root.
zorui::HWND ControlSurfaceListEditor::GetPlatformWindow() const
{
    const auto* window = dynamic_cast<const zorui::OS_Window*>(UI_GetRootNode());
    return window ? window->GetPlatformWindow() : nullptr;
}

} // namespace zorcontrolsurfacehost
