#pragma once

#include <zorcontrolsurfacehost/AssignableCommand.h>
#include <zorcontrolsurfacehost/Export.h>

#include <zorui/DropAction.h>
#include <zorui/OS_DropTarget.h>
#include <zorui/PlatformWindow.h>
#include <zorui/UI_ArchivedDialog.h>
#include <zorui/UI_MultiColumnTree.h>

#include <quillo/FloatPoint.h>
#include <quillo/FloatRect.h>

#include <zorcore/RefCounted.h>
#include <zorcore/UString.h>

#include <boost/function.hpp>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace Quillo {
class Context;
class SupplierInterface;
} // namespace Quillo

namespace zorui {
class KeyboardEvent;
class MouseEvent;
class UI_ControlChangedMessage;
class UI_InteractiveControlChangedMessage;
class UI_Node;
class UI_SearchBox;
struct DropSupportData;
} // namespace zorui

namespace zorcontrolsurfacehost {

class ControlSurfaceUserButtons;
struct ControlSurfaceUserButtonAssignment;

// The modal dialog that binds a device's user buttons to host commands: the upper list shows
// each button with its bound command, the lower list the commands that can be bound, narrowed
// by the find field. Dragging a command onto a button binds it; Delete or Backspace on the
// upper list clears the selected button's command. Every edit goes straight into the button
// list given to the constructor, so a caller that may discard the changes passes a copy.
class ZORCSH_API ControlSurfaceButtonAssignmentDialog : public zorui::UI_ArchivedDialog {
public:
    using AssignableCommandsFunction = boost::function<std::vector<AssignableCommand>()>;

    ControlSurfaceButtonAssignmentDialog(const Quillo::SupplierInterface* drawSupplier, zorui::HWND parent,
                                         const std::vector<AssignableCommand>& assignableCommands,
                                         ControlSurfaceUserButtons& userButtons);
    ~ControlSurfaceButtonAssignmentDialog() override;

    // When set, dialogs built afterwards take their commands from the function instead of the
    // constructor's vector. An empty function restores the vector.
    static void SetAssignableCommandsFunction(AssignableCommandsFunction function);

protected:
    bool UI_DoKeyboardEvent(zorui::UI_Node* node, const zorui::KeyboardEvent& event) override;

private:
    friend struct ControlSurfaceButtonAssignmentDialogTestAccess;
    // An upper-list row's buttonID with the position of the first button of that ID, found
    // once per population: a refit reads every row, and finding each button again by a scan
    // of the list would make opening the dialog and every drop quadratic in the buttons.
    struct ButtonRow {
        zorcore::UString buttonID;
        std::uint64_t index = 0;
    };
    using ButtonRowMap = std::map<zorui::UI_MultiColumnTreeRow*, ButtonRow>;
    // A lower-list row's command as the cells show it: the first command of the row's
    // commandID (so also the holder of that ID, the drag payload). Found once per command when
    // the dialog is built: a refit reads every row, and a search by ID for each row or cell
    // would cost most of a keystroke in the find field.
    struct HostRow {
        const AssignableCommand* command = nullptr;
    };
    using HostRowMap = std::unordered_map<zorui::UI_MultiColumnTreeRow*, HostRow>;

    // Static: the toolkit asks for nodes while the base is still being built.
    static zorcore::RefPtr<zorui::UI_Node> CreateCustomNode(const zorcore::UString& className);

    void SetupButtonCommandList();
    void SetupHostCommandList();
    void PopulateButtonCommandList();
    void PopulateHostCommandList();

    void GetButtonCommandListCellTextForRow(zorui::UI_MultiColumnTreeRowPtr row, std::uint32_t columnID,
                                            zorcore::UString& text) const;
    void GetHostCommandListCellTextForRow(zorui::UI_MultiColumnTreeRowPtr row, std::uint32_t columnID,
                                          zorcore::UString& text) const;
    ControlSurfaceUserButtonAssignment* ButtonOfRow(const ButtonRow& row) const;
    // A cell's text where it is stored, without a copy (a refit reads every row).
    const zorcore::UString& ButtonCellText(const ButtonRow& row, std::uint32_t columnID) const;
    const zorcore::UString& HostCellText(const HostRow& row, std::uint32_t columnID) const;
    void OnButtonCommandListDrawCellOfRow(Quillo::Context* context, zorui::UI_MultiColumnTreeRowPtr row,
                                          std::uint32_t columnIndex, Quillo::FloatRect cellRect);
    void OnHostCommandListDrawCellOfRow(Quillo::Context* context, zorui::UI_MultiColumnTreeRowPtr row,
                                        std::uint32_t columnIndex, Quillo::FloatRect cellRect);
    zorcore::UString OnGetHostCommandListCellText(zorui::UI_MultiColumnTreeRowPtr row, std::uint32_t columnIndex);
    float OnButtonCommandListColumnBestFitWidth(std::uint32_t columnID);
    float GetHostCommandListColumnBestFitWidth(std::uint32_t columnID);

    bool MatchesFindTextField(const zorcore::UString& text) const;
    void OnHostCommandListFindChanged(const zorui::UI_ControlChangedMessage* message);
    void OnHostCommandListFindChangedInteractively(const zorui::UI_InteractiveControlChangedMessage* message);
    void OnHostCommandListRowSingleClickDown(zorui::UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point,
                                             zorui::ModifierFlags modifiers, std::uint32_t clickCount);
    void OnHostCommandListRowSingleClickUp(zorui::UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point,
                                           zorui::ModifierFlags modifiers, std::uint32_t clickCount);
    bool OnHostCommandListSelectedRowsBeingDragged(const zorui::MouseEvent& event);
    bool OnButtonCommandListDropSupport(zorui::DropAction action, zorui::DropSupportData* data);
    void RemoveSelectedButtonAssignment();

    static AssignableCommandsFunction assignableCommandsFunction_;

    const Quillo::SupplierInterface* const drawSupplier_;
    std::vector<AssignableCommand> assignableCommands_;
    std::map<zorcore::UString, const AssignableCommand*> commandsByID_;
    std::vector<const AssignableCommand*> firstOfID_; // per assignable command, in its order
    bool hasDescriptions_ = false;
    bool hasContexts_ = false;
    zorui::OS_DropTarget dropTarget_;
    zorcore::UString dragType_;
    zorui::UI_MultiColumnTreeRowPtr pressedHostRow_;
    zorui::UI_MultiColumnTreePtr buttonList_;
    std::uint32_t buttonColumnID_ = 0;
    std::uint32_t assignedCommandColumnID_ = 0;
    ButtonRowMap buttonRows_;
    zorui::UI_MultiColumnTreePtr hostList_;
    std::uint32_t contextColumnID_ = 0;
    std::uint32_t commandColumnID_ = 0;
    std::uint32_t descriptionColumnID_ = 0;
    HostRowMap hostRows_;
    // The commands of the lower list's rows in list order (as in host rows), for refits: a
    // walk over a vector instead of a tree of as many nodes.
    std::vector<const AssignableCommand*> listedCommands_;
    // Best-fit widths of each command's context, command and description texts; negative
    // until measured, for the supplier they were measured with.
    std::vector<float> hostWidths_;
    const Quillo::SupplierInterface* hostWidthsSupplier_ = nullptr;
    zorcore::RefPtr<zorui::UI_SearchBox> findField_;
    ControlSurfaceUserButtons* userButtons_;
};

} // namespace zorcontrolsurfacehost
