/*
 * Runs the two lists of the button assignment dialog over the caller's button list, which is
 * edited in place, and the dialog's own vector of commands. Population creates rows without text
 * and files each row pointer in a map to its button or command; drawing, sorting and width fitting
 * look the text up there by column identifier. A drag carries a commandID from the lower list to
 * the upper one, where the drop writes it into the button. Setup order matters: the command tables
 * and the find field must be ready before the lists are filled, and the command vector must not
 * change afterwards, because the tables point into it.
 */
#include <zorcontrolsurfacehost/ControlSurfaceButtonAssignmentDialog.h>

#include "CellText.h"

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorui/DropSupportData.h>
#include <zorui/KeyboardEvent.h>
#include <zorui/MouseEvent.h>
#include <zorui/OS_ReceivedData.h>
#include <zorui/OS_SendData.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_ControlChangedMessage.h>
#include <zorui/UI_InteractiveControlChangedMessage.h>
#include <zorui/UI_MultiColumnTreeHeaderRow.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_SubView.h>

#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>
#include <quillo/TextTruncation.h>

#include <zorcore/Localizer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace zorcontrolsurfacehost {

using zorcore::Localizer;
using zorcore::RefPtr;
using zorcore::UString;
using namespace zorui;

namespace {

// The data type of a dragged command row; a drop reads back exactly one commandID under it.
const UString kCommandListRowDragType = u"Orvendel/ControlSurfaceButtonAssignmentDialog/CommandListRowDragType";

constexpr const char* kLayoutName = "ControlSurfaceButtonAssignmentDialog";
constexpr const char* kDialogTitle =
    "$$$/OvUI/ControlSurfaceButtonAssignmentDialog/DialogTitle=Control Surface Button Assignments";
constexpr const char* kButtonHeader = "$$$/OvUI/ControlSurfaceButtonAssignmentDialog/ConfigDialog/ButtonHeaderRow=Button";
constexpr const char* kCommandHeader =
    "$$$/OvUI/ControlSurfaceButtonAssignmentDialog/ConfigDialog/HostCommandHeaderRow=Command";
constexpr const char* kContextHeader =
    "$$$/OvUI/ControlSurfaceButtonAssignmentDialog/ConfigDialog/HostContextHeaderRow=Context";
constexpr const char* kDescriptionHeader =
    "$$$/OvUI/ControlSurfaceButtonAssignmentDialog/ConfigDialog/HostCommandDescriptionHeaderRow=Description";

using detail::kCellFontNumber;
using detail::kCellFontSize;
using detail::kCellTextInset;
// Has to contain Copy, the effect the drop callback answers with when the mouse is over a row.
constexpr std::uint32_t kDragAllowedEffects = kDropEffect_Copy | kDropEffect_Link;

// Floors for the fitted widths. A list without rows, or a dialog without a supplier to measure
// with, fits to 0, and the column would vanish.
constexpr float kButtonColumnMinWidth = 50.0f;
constexpr float kAssignedCommandColumnMinWidth = 100.0f;
constexpr float kHostColumnMinWidth = 10.0f;
// Also the stride of hostWidths_, where the widths of each command lie side by side, and the mark
// for a column that shows none of the three texts.
constexpr std::size_t kHostTextKinds = 3; // context, command, description

// Turns A to Z into a to z, as in 0x41 + 0x20 = 0x61. An accented capital or any other code unit
// comes back unchanged.
char16_t FoldAscii(char16_t c)
{
    return (c >= 0x41 && c <= 0x5A) ? static_cast<char16_t>(c + 0x20) : c;
}

// Every cell shows something, so an empty cell is a single space.
const UString kEmptyCell = u" ";

// Hands back a reference to its argument or to the constant above, so the argument must outlive
// the result. Passing a temporary and keeping the reference would leave it dangling.
const UString& SpaceIfEmpty(const UString& text)
{
    return text.empty() ? kEmptyCell : text;
}

// Both lists are flat, keep exactly one whole row selected, move by arrow keys only, and draw
// their own cells.
template <typename DrawCell>
void SetUpCommandList(UI_MultiColumnTree& list, DrawCell&& drawCell)
{
    list.SetAllowChildren(false);
    list.SetIndicateFocus(true);
    list.SetSupportNoneSelected(false);
    list.SetSupportDeselectAllOnEmptyTreeClick(false);
    list.SetSupportMultipleSelections(false);
    list.SetFullRowSelection(true);
    list.SetSupportNonArrowKeysToSelectRow(false);
    list.SetDrawCellOfRowCallback(
        MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>(
            std::forward<DrawCell>(drawCell)));
}

} // namespace

ControlSurfaceButtonAssignmentDialog::AssignableCommandsFunction
    ControlSurfaceButtonAssignmentDialog::assignableCommandsFunction_;

void ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction(AssignableCommandsFunction function)
{
    // Each dialog calls the function once, in its constructor, so a change here leaves a dialog
    // that is already open with the commands it has.
    assignableCommandsFunction_ = std::move(function);
}

// The commands are copied, but the button list is kept as a pointer that drops and deletions write
// through, so it must outlive the dialog.
ControlSurfaceButtonAssignmentDialog::ControlSurfaceButtonAssignmentDialog(
    const Quillo::SupplierInterface* drawSupplier, HWND parent, const std::vector<AssignableCommand>& assignableCommands,
    ControlSurfaceUserButtons& userButtons)
    : UI_ArchivedDialog(drawSupplier, ControlSurfacePluginHost::GetInstance().GetResourceManager(), kLayoutName,
                        Localizer::Get(kDialogTitle), parent, true, true, Quillo::FloatPoint{0.0f, 0.0f},
                        MakeUI_Callback<RefPtr<UI_Node>(const UString&)>(&CreateCustomNode), false,
                        kArchivedDialogOption_Modal),
      drawSupplier_(drawSupplier),
      assignableCommands_(assignableCommands),
      dragType_(kCommandListRowDragType),
      userButtons_(&userButtons)
{
    // Has to happen before the loop below: the loop stores pointers to the vector's elements, and
    // replacing the contents later would leave them dangling.
    if (!assignableCommandsFunction_.empty())
        assignableCommands_ = assignableCommandsFunction_();

    // firstOfID_ gets one entry per command, so an index fits both vectors. For the IDs a, b, a
    // the third emplace inserts nothing and returns the entry already there, and firstOfID_ points
    // to commands 0, 1, 0.
    for (const AssignableCommand& command : assignableCommands_) {
        // The first of equal IDs stays.
        firstOfID_.push_back(commandsByID_.emplace(command.commandID, &command).first->second);
        if (!command.description.empty())
            hasDescriptions_ = true;
        // The column depends on contextID although its cells show contextName, so commands that
        // have only a context name do not bring the column up.
        if (!command.contextID.empty())
            hasContexts_ = true;
    }

    (void)RegisterCustomDataType(dragType_);

    const RefPtr<UI_Button> ok = GetNodeForIDAs<UI_Button>("OkButton");
    const RefPtr<UI_Button> cancel = GetNodeForIDAs<UI_Button>("CancelButton");
    // Fetched before the lists are set up, because filling the lower list already reads the
    // field's value.
    findField_ = GetNodeForIDAs<UI_SearchBox>("FindTextEdit");

    findField_->NotifyWhenChangedInteractively(MakeUI_Callback<void(const UI_InteractiveControlChangedMessage*)>(
        [this](const UI_InteractiveControlChangedMessage* m) { OnHostCommandListFindChangedInteractively(m); }));
    findField_->NotifyWhenChanged(MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* m) { OnHostCommandListFindChanged(m); }));

    SetupButtonCommandList();
    SetupHostCommandList();

    SetButtons(ok, cancel);
    FlipNodePositionsOnMac(ok, cancel);

    dropTarget_.Bind(this);
}

// Defined here because the header only forward-declares UI_SearchBox, and destroying the RefPtr to
// it needs the complete class.
ControlSurfaceButtonAssignmentDialog::~ControlSurfaceButtonAssignmentDialog() = default;

// Looks at nothing but the class name and so can run before any member is constructed. A name it
// does not know gives null.
RefPtr<UI_Node> ControlSurfaceButtonAssignmentDialog::CreateCustomNode(const UString& className)
{
    if (className == u"UI_SearchBox")
        return RefPtr<UI_Node>(new UI_SearchBox(false, false));
    if (className == u"DialogRoot")
        return RefPtr<UI_Node>(new UI_SubView);
    return nullptr;
}

// Goes from node to callbacks to columns to rows. The rows come after the columns because fitting
// the widths compares column identifiers, which are 0 until AppendColumn has returned them.
void ControlSurfaceButtonAssignmentDialog::SetupButtonCommandList()
{
    buttonList_ = GetNodeForIDAs<UI_MultiColumnTree>("ButtonCommandList");
    UI_MultiColumnTree& list = *buttonList_;

    SetUpCommandList(list, [this](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column,
                                  Quillo::FloatRect rect) {
        OnButtonCommandListDrawCellOfRow(context, std::move(row), column, rect);
    });
    list.SetSupportDragOverRow(true);
    list.SetDropSupportCallback(MakeUI_Callback<bool(DropAction, DropSupportData*)>(
        [this](DropAction action, DropSupportData* data) { return OnButtonCommandListDropSupport(action, data); }));

    // Starts from no columns, so that the two appended below stand at positions 0 and 1.
    // Population and the drop callback use those positions as fixed numbers.
    list.SetNumberOfColumns(0);
    const UI_MultiColumnTreeHeaderRowPtr header(new UI_MultiColumnTreeHeaderRow(buttonList_.get()));
    header->ShowSortIndicator(false);
    header->SetColumnBestFitWidthCallback(MakeUI_Callback<float(std::uint32_t)>(
        [this](std::uint32_t columnID) { return OnButtonCommandListColumnBestFitWidth(columnID); }));

    buttonColumnID_ = header->AppendColumn(Localizer::Get(kButtonHeader), 0);
    assignedCommandColumnID_ = header->AppendColumn(Localizer::Get(kCommandHeader), 0);
    // Starting widths only. The population that follows fits both columns to their texts.
    header->SetColumnWidth(buttonColumnID_, 150.0f);
    header->SetColumnWidth(assignedCommandColumnID_, 300.0f);

    PopulateButtonCommandList();
    list.ScrollToTop();
    list.SetAutoResizableColumns({1});
}

// Follows the same order as the upper list and adds sorting, dragging and clicking. The Context
// and Description columns exist only if a command calls for them; a missing one keeps identifier
// 0, which the code that reads the identifiers has to allow for.
void ControlSurfaceButtonAssignmentDialog::SetupHostCommandList()
{
    hostList_ = GetNodeForIDAs<UI_MultiColumnTree>("HostCommandList");
    UI_MultiColumnTree& list = *hostList_;

    SetUpCommandList(list, [this](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column,
                                  Quillo::FloatRect rect) {
        OnHostCommandListDrawCellOfRow(context, std::move(row), column, rect);
    });
    list.SetAllowRowDragging(true);
    // Sorting goes through the same lookup as drawing, so the rows are ordered by what the user
    // sees, and an empty text takes part as a single space.
    list.SetCellSortDataCallback(MakeUI_Callback<UString(UI_MultiColumnTreeRowPtr, std::uint32_t)>(
        [this](UI_MultiColumnTreeRowPtr row, std::uint32_t column) {
            return OnGetHostCommandListCellText(std::move(row), column);
        }));
    list.SetSelectedRowsBeingDraggedCallback(MakeUI_Callback<bool(const MouseEvent&)>(
        [this](const MouseEvent& event) { return OnHostCommandListSelectedRowsBeingDragged(event); }));
    using ClickSignature = void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t);
    // The drag callback receives a mouse event but no row, so the press has to record which row it
    // hit.
    list.SetRowSingleClickDownCallback(MakeUI_Callback<ClickSignature>(
        [this](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point, ModifierFlags mods, std::uint32_t n) {
            OnHostCommandListRowSingleClickDown(std::move(row), point, mods, n);
        }));
    list.SetRowSingleClickUpCallback(MakeUI_Callback<ClickSignature>(
        [this](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point, ModifierFlags mods, std::uint32_t n) {
            OnHostCommandListRowSingleClickUp(std::move(row), point, mods, n);
        }));

    list.SetNumberOfColumns(0);
    const UI_MultiColumnTreeHeaderRowPtr header(new UI_MultiColumnTreeHeaderRow(hostList_.get()));
    header->ShowSortIndicator(true);
    header->SetColumnBestFitWidthCallback(MakeUI_Callback<float(std::uint32_t)>(
        [this](std::uint32_t columnID) { return GetHostCommandListColumnBestFitWidth(columnID); }));

    // Positions depend on the flags: Description follows Command directly when there are no
    // contexts, and comes after Context otherwise. Population therefore asks the header for each
    // position instead of using fixed numbers.
    commandColumnID_ = header->AppendColumn(Localizer::Get(kCommandHeader), 0);
    if (hasContexts_) {
        contextColumnID_ = header->AppendColumn(Localizer::Get(kContextHeader), 0);
        header->SetColumnWidth(contextColumnID_, 150.0f);
    }
    if (hasDescriptions_)
        descriptionColumnID_ = header->AppendColumn(Localizer::Get(kDescriptionHeader), 0);
    header->SetColumnWidth(commandColumnID_, 150.0f);
    if (hasDescriptions_)
        header->SetColumnWidth(descriptionColumnID_, 300.0f);

    PopulateHostCommandList();
    list.SortTree();
    if (hasDescriptions_)
        list.SetAutoResizableColumns({1, 0});
    else
        list.SetAutoResizableColumns({});
}

// Builds one row per button, in the order of the button list. A drop or a deletion needs no
// rebuild, because the cells read the button again each time they are drawn.
void ControlSurfaceButtonAssignmentDialog::PopulateButtonCommandList()
{
    // The map is keyed by raw row pointers and must be emptied along with the rows. A new row may
    // get the address of a removed one, and emplace would then keep the old entry.
    buttonRows_.clear();
    buttonList_->RemoveAllRows(false);

    UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow deferLayout(buttonList_);
    const std::uint64_t count = userButtons_->Size();
    // The views hold because nothing in this method changes a buttonID, and the map is gone when
    // it returns.
    std::unordered_map<std::u16string_view, std::uint64_t> firstOfID; // views into the buttons
    firstOfID.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const UI_MultiColumnTreeRowPtr row = buttonList_->CreateAndAppendRow(nullptr, true, true);
        const UString& buttonID = (*userButtons_)[i].buttonID;
        // For the IDs A, B, A the rows get the indexes 0, 1, 0, so both A rows show and edit the
        // button at index 0.
        const std::uint64_t first = firstOfID.emplace(buttonID, i).first->second; // as the search by ID finds
        buttonRows_.emplace(row.get(), ButtonRow{buttonID, first});
    }

    // Fitting walks buttonRows_ and so has to come after the loop. Note the two ways to name a
    // column: the list sets a width by position, while the fitting method and the header take the
    // identifier.
    buttonList_->SetColumnWidth(0, std::max(OnButtonCommandListColumnBestFitWidth(buttonColumnID_),
                                            kButtonColumnMinWidth));
    buttonList_->SetColumnWidth(1, std::max(OnButtonCommandListColumnBestFitWidth(assignedCommandColumnID_),
                                            kAssignedCommandColumnMinWidth));
    buttonList_->LayoutAfterAppendRow(nullptr);
    buttonList_->UI_Invalidate(nullptr, 0);
}

// Rebuilds the lower list for the present find text. A command is listed if it has a name and the
// text occurs in its name, description or context name. The test reads the command itself, while
// the row shows the first command with the same ID.
void ControlSurfaceButtonAssignmentDialog::PopulateHostCommandList()
{
    // The row map and listedCommands_ mirror the rows and are renewed with them. An entry left
    // over would belong to a row that no longer exists, or widen a column for a command that is
    // not listed.
    hostRows_.clear();
    hostRows_.reserve(assignableCommands_.size());
    listedCommands_.clear();
    hostList_->RemoveAllRows(false);

    UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow deferLayout(hostList_);
    for (std::size_t i = 0; i < assignableCommands_.size(); ++i) {
        const AssignableCommand& command = assignableCommands_[i];
        // Nameless commands are passed over here and not removed from the vector, which keeps i
        // valid for firstOfID_ as well.
        if (command.commandName.empty())
            continue;
        if (MatchesFindTextField(command.commandName) || MatchesFindTextField(command.description) ||
            MatchesFindTextField(command.contextName)) {
            const UI_MultiColumnTreeRowPtr row = hostList_->CreateAndAppendRow(nullptr, true, true);
            // The pointer is never null, since the constructor fills firstOfID_ with addresses of
            // elements. The drag callback relies on that and does not test it.
            hostRows_.emplace(row.get(), HostRow{firstOfID_[i]});
            listedCommands_.push_back(firstOfID_[i]);
        }
    }

    // Each shown column gets its own best fit, wherever it stands.
    const UI_MultiColumnTreeHeaderRowPtr header = hostList_->GetHeaderRow();
    for (const std::uint32_t columnID : {contextColumnID_, commandColumnID_, descriptionColumnID_}) {
        // Identifier 0 stands for a column that was not created, so there is no width to set.
        if (columnID == 0 || !header)
            continue;
        const std::int32_t position = header->GetColumnIndex(columnID);
        // A negative position must not reach the cast below, where -1 would become 4294967295.
        if (position < 0)
            continue;
        hostList_->SetColumnWidth(static_cast<std::uint32_t>(position),
                                  std::max(GetHostCommandListColumnBestFitWidth(columnID), kHostColumnMinWidth));
    }
    hostList_->LayoutAfterAppendRow(nullptr);
    hostList_->ScrollToTop();
}

// Tries the stored index first and confirms it by ID, so the usual case costs one comparison
// instead of a search. The size is tested before the element is touched, in case the list has
// become shorter. The result points into the caller's list and may be null, so callers test it and
// use it at once.
ControlSurfaceUserButtonAssignment* ControlSurfaceButtonAssignmentDialog::ButtonOfRow(const ButtonRow& row) const
{
    // The list is not meant to change under the dialog; should it have, search it again.
    if (row.index < userButtons_->Size() && (*userButtons_)[row.index].buttonID == row.buttonID)
        return &(*userButtons_)[row.index];
    return userButtons_->GetButtonAssignmentForID(row.buttonID);
}

void ControlSurfaceButtonAssignmentDialog::GetButtonCommandListCellTextForRow(UI_MultiColumnTreeRowPtr row,
                                                                              std::uint32_t columnID,
                                                                              UString& text) const
{
    // A row that is not in the map gives a blank cell and no error.
    const auto found = buttonRows_.find(row.get());
    text = found == buttonRows_.end() ? kEmptyCell : ButtonCellText(found->second, columnID);
}

// Reads the button afresh on each call, which is why a repaint is enough to show a new binding. A
// bound commandID that none of the commands has is shown as blank, but stays in the button. The
// result refers to text inside a button, a command or the constant, and holds only until that text
// changes.
const UString& ControlSurfaceButtonAssignmentDialog::ButtonCellText(const ButtonRow& row, std::uint32_t columnID) const
{
    if (const ControlSurfaceUserButtonAssignment* assignment = ButtonOfRow(row)) {
        if (columnID == buttonColumnID_)
            return SpaceIfEmpty(assignment->buttonName);
        if (columnID == assignedCommandColumnID_ && !assignment->commandID.empty()) {
            const auto command = commandsByID_.find(assignment->commandID);
            if (command != commandsByID_.end())
                return SpaceIfEmpty(command->second->commandName);
        }
    }
    return kEmptyCell;
}

void ControlSurfaceButtonAssignmentDialog::GetHostCommandListCellTextForRow(UI_MultiColumnTreeRowPtr row,
                                                                            std::uint32_t columnID,
                                                                            UString& text) const
{
    const auto found = hostRows_.find(row.get());
    text = found == hostRows_.end() ? kEmptyCell : HostCellText(found->second, columnID);
}

// Must choose columns as GetHostCommandListColumnBestFitWidth does. A column added here needs a
// kind there too, or it would be fitted as if all its cells were blank.
const UString& ControlSurfaceButtonAssignmentDialog::HostCellText(const HostRow& row, std::uint32_t columnID) const
{
    if (row.command) {
        const AssignableCommand& command = *row.command;
        // The flags keep a column never created (identifier 0) from matching.
        if (hasContexts_ && columnID == contextColumnID_)
            return SpaceIfEmpty(command.contextName);
        if (columnID == commandColumnID_)
            return SpaceIfEmpty(command.commandName);
        if (hasDescriptions_ && columnID == descriptionColumnID_)
            return SpaceIfEmpty(command.description);
    }
    return kEmptyCell;
}

// The column arrives as a position and the texts are chosen by identifier; the header translates
// between them, so a cell stays right wherever its column stands.
void ControlSurfaceButtonAssignmentDialog::OnButtonCommandListDrawCellOfRow(Quillo::Context* context,
                                                                            UI_MultiColumnTreeRowPtr row,
                                                                            std::uint32_t columnIndex,
                                                                            Quillo::FloatRect cellRect)
{
    const UI_MultiColumnTreeHeaderRowPtr header = buttonList_->GetHeaderRow();
    if (!header || !context)
        return;
    UString text;
    GetButtonCommandListCellTextForRow(std::move(row), header->GetColumnAt(columnIndex), text);
    if (context)
        detail::DrawCellText(*context, cellRect, text, /*disabled*/ false, Quillo::kTextTruncation_End);
}

// Takes the same path as the upper list, from position to identifier and from row to command, and
// cuts a text that is too long at its end.
void ControlSurfaceButtonAssignmentDialog::OnHostCommandListDrawCellOfRow(Quillo::Context* context,
                                                                          UI_MultiColumnTreeRowPtr row,
                                                                          std::uint32_t columnIndex,
                                                                          Quillo::FloatRect cellRect)
{
    const UI_MultiColumnTreeHeaderRowPtr header = hostList_->GetHeaderRow();
    if (!header || !context)
        return;
    UString text;
    GetHostCommandListCellTextForRow(std::move(row), header->GetColumnAt(columnIndex), text);
    if (context)
        detail::DrawCellText(*context, cellRect, text, /*disabled*/ false, Quillo::kTextTruncation_End);
}

// Supplies the sort key of one cell. Without a header the position cannot be translated, and every
// row gets the same empty key.
UString ControlSurfaceButtonAssignmentDialog::OnGetHostCommandListCellText(UI_MultiColumnTreeRowPtr row,
                                                                           std::uint32_t columnIndex)
{
    const UI_MultiColumnTreeHeaderRowPtr header = hostList_->GetHeaderRow();
    if (!header)
        return UString();
    UString text;
    GetHostCommandListCellTextForRow(std::move(row), header->GetColumnAt(columnIndex), text);
    return text;
}

// Measures all rows on each call and stores nothing, because a drop or a deletion can change any
// button's command text between two calls.
float ControlSurfaceButtonAssignmentDialog::OnButtonCommandListColumnBestFitWidth(std::uint32_t columnID)
{
    const Quillo::SupplierInterface* supplier = UI_GetDrawSupplier();
    if (!supplier)
        return 0.0f; // nothing to measure with: the callers' floors apply
    const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(kCellFontNumber), UString(), kCellFontSize);
    float widest = 0.0f;
    for (const auto& entry : buttonRows_) {
        const UString& text = ButtonCellText(entry.second, columnID);
        // The added 1 makes up for the fraction that trunc removes. A text 83.7 wide gives 83 + 6
        // + 1 = 90; drawing takes off the inset of 6 and has 84 left, enough for the text. Without
        // the 1 it would have 83 and the end would be cut.
        const float width = std::trunc(supplier->GetStringWidth(font, text)) + kCellTextInset + 1.0f;
        widest = std::max(widest, width);
    }
    return widest;
}

// Finds which kind of text the column shows, then takes the largest width over the listed
// commands. A width is measured when first needed and kept, so that typing in the find field does
// not measure the same texts again.
float ControlSurfaceButtonAssignmentDialog::GetHostCommandListColumnBestFitWidth(std::uint32_t columnID)
{
    const Quillo::SupplierInterface* supplier = UI_GetDrawSupplier();
    if (!supplier)
        return 0.0f;
    const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(kCellFontNumber), UString(), kCellFontSize);
    const auto fit = [&](const UString& text) {
        return std::trunc(supplier->GetStringWidth(font, text)) + kCellTextInset + 1.0f;
    };

    // Which of the commands' texts the column shows, as HostCellText decides.
    std::size_t kind = kHostTextKinds;
    if (hasContexts_ && columnID == contextColumnID_)
        kind = 0;
    else if (columnID == commandColumnID_)
        kind = 1;
    else if (hasDescriptions_ && columnID == descriptionColumnID_)
        kind = 2;
    // All cells of such a column hold the same single space, so one measurement stands for the
    // whole column.
    if (kind == kHostTextKinds)
        return hostRows_.empty() ? 0.0f : fit(kEmptyCell); // every cell is blank

    // The commands and the font stay as they are while the dialog lives, so each text is
    // measured once; a refit after a keystroke then reads one number per listed row.
    if (supplier != hostWidthsSupplier_) {
        hostWidths_.assign(assignableCommands_.size() * kHostTextKinds, -1.0f);
        hostWidthsSupplier_ = supplier;
    }
    float widest = 0.0f;
    for (const AssignableCommand* command : listedCommands_) {
        // The listed pointers lead into assignableCommands_, so the subtraction gives the
        // command's index. For the command at index 5 and kind 1 the slot is 5 * 3 + 1 = 16. Rows
        // that share a commandID share the slot, as they show the same command.
        float& width = hostWidths_[static_cast<std::size_t>(command - assignableCommands_.data()) * kHostTextKinds + kind];
        // The mark -1 cannot be mistaken for a result: even a text of width 0 is stored as 0 + 6 +
        // 1 = 7.
        if (width < 0.0f)
            width = fit(HostCellText(HostRow{command}, columnID));
        widest = std::max(widest, width);
    }
    return widest;
}

// Looks for the find text anywhere in the given text, so that "UT" finds "Mute".
bool ControlSurfaceButtonAssignmentDialog::MatchesFindTextField(const UString& text) const
{
    const UString& find = findField_->GetValue();
    if (find.size() > text.size())
        return false;
    // Only ASCII capitals fold; every other code unit must be equal as it is.
    const auto match = std::search(text.begin(), text.end(), find.begin(), find.end(),
                                   [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
    // The second test is needed when both texts are empty: the search then returns the beginning,
    // which equals the end and would look like no match.
    return match != text.end() || find.empty();
}

// The message is not read, since population takes the value from the find field itself.
void ControlSurfaceButtonAssignmentDialog::OnHostCommandListFindChanged(const UI_ControlChangedMessage*)
{
    PopulateHostCommandList();
}

void ControlSurfaceButtonAssignmentDialog::OnHostCommandListFindChangedInteractively(
    const UI_InteractiveControlChangedMessage* message)
{
    if (!message)
        return;
    const std::uint32_t kind = message->GetChangeMessage();
    // Other kinds of change leave the list alone. A rebuild removes all rows and scrolls to the
    // top, which should not happen while the find text stays the same.
    if (kind == kUI_InteractiveChange_Edit || kind == kUI_InteractiveChange_Clear)
        PopulateHostCommandList();
}

void ControlSurfaceButtonAssignmentDialog::OnHostCommandListRowSingleClickDown(UI_MultiColumnTreeRowPtr row,
                                                                               const Quillo::FloatPoint&,
                                                                               ModifierFlags, std::uint32_t)
{
    pressedHostRow_ = std::move(row);
}

void ControlSurfaceButtonAssignmentDialog::OnHostCommandListRowSingleClickUp(UI_MultiColumnTreeRowPtr,
                                                                             const Quillo::FloatPoint&, ModifierFlags,
                                                                             std::uint32_t)
{
    // Once the button is released no row counts as pressed, and a drag callback without a new
    // press returns false and sends nothing.
    pressedHostRow_ = nullptr;
}

// Starts the drag for the row that was pressed. It selects that row first, because the payload is
// taken from the selection, which could still be on another row.
bool ControlSurfaceButtonAssignmentDialog::OnHostCommandListSelectedRowsBeingDragged(const MouseEvent& event)
{
    if (!pressedHostRow_)
        return false;
    hostList_->SelectRow(pressedHostRow_, true, false, true);

    const UI_MultiColumnTree::RowList selected = hostList_->GetSelectedRows();
    if (selected.size() == 1) {
        OS_SendData sender(event.GetOSEvent());
        const auto found = hostRows_.find(selected.front().get());
        if (found != hostRows_.end()) {
            // Only the commandID travels, under the dialog's own data type. Binding it is left to
            // the upper list's drop callback, so the effect returned below is not looked at.
            sender.PutAsString(dragType_, found->second.command->commandID);
            std::uint32_t effect = 0;
            (void)sender.DoDragAndDrop(kDragAllowedEffects, &effect);
        }
    }
    return true;
}

// Answers the upper list's drag and drop requests. The return value is true on every path; whether
// the data is welcome is told through accept and dropEffect, which stay untouched for data of
// another type.
bool ControlSurfaceButtonAssignmentDialog::OnButtonCommandListDropSupport(DropAction action, DropSupportData* data)
{
    if (!data || !data->receivedData)
        return true;
    UString commandID;
    if (!data->receivedData->GetAsString(dragType_, commandID))
        return true; // someone else's data: no feedback, no answer

    switch (action) {
    case kDropAction_Enter:
    case kDropAction_Move:
        buttonList_->ShowDragFeedback(true);
        // While the mouse moves, being over a row is enough. Whether the row still leads to a
        // button is found out at the drop.
        data->accept = data->row != nullptr;
        break;
    case kDropAction_Drop:
        if (data->row) {
            const auto found = buttonRows_.find(data->row);
            ControlSurfaceUserButtonAssignment* assignment =
                found != buttonRows_.end() ? ButtonOfRow(found->second) : nullptr;
            if (assignment) {
                // Replaces an earlier binding without asking. An assignment that could not be
                // found leaves the button list as it was.
                assignment->commandID = commandID;
                data->accept = true;
                // Only the command column can have changed, so only position 1 is fitted again.
                // The fit covers all rows, because the replaced text may have been the widest.
                buttonList_->SetColumnWidth(1, std::max(OnButtonCommandListColumnBestFitWidth(assignedCommandColumnID_),
                                                        kAssignedCommandColumnMinWidth));
                buttonList_->UI_Invalidate(nullptr, 0);
            }
        }
        // Stands outside the row test, so that a drop beside the rows also ends the feedback that
        // Enter or Move turned on.
        buttonList_->ShowDragFeedback(false);
        break;
    default:
        break;
    }

    if (data->dropEffect)
        *data->dropEffect = data->row ? kDropEffect_Copy : kDropEffect_None;
    return true;
}

void ControlSurfaceButtonAssignmentDialog::RemoveSelectedButtonAssignment()
{
    const UI_MultiColumnTree::RowList selected = buttonList_->GetSelectedRows();
    // An upper list without buttons has no selected row, and the key then changes nothing.
    if (selected.size() != 1)
        return;
    const auto found = buttonRows_.find(selected.front().get());
    if (found == buttonRows_.end())
        return;
    ControlSurfaceUserButtonAssignment* assignment = ButtonOfRow(found->second);
    if (!assignment)
        return;
    // Only the binding goes; the button and its row remain, and the cell turns blank because an
    // empty commandID is not looked up. The width is left alone, as a cell that becomes blank does
    // not call for a wider column.
    assignment->commandID.clear();
    buttonList_->UI_Invalidate(nullptr, 0);
}

// Compares the node with the upper list, so Delete and Backspace typed in the find field pass on
// to the base and can edit the text there. Key-up events pass on too, which keeps one keystroke
// from clearing twice. In the upper list both keys count as handled even if there was nothing to
// clear.
bool ControlSurfaceButtonAssignmentDialog::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    if (node && node == buttonList_.get() && event.GetKind() == kKeyboardEvent_KeyDown &&
        (event.GetCode() == kKeyboardCode_Delete || event.GetCode() == kKeyboardCode_Backspace)) {
        RemoveSelectedButtonAssignment();
        return true;
    }
    return UI_Dialog::UI_DoKeyboardEvent(node, event);
}

} // namespace zorcontrolsurfacehost
