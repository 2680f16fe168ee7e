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
constexpr std::uint32_t kDragAllowedEffects = kDropEffect_Copy | kDropEffect_Link;

constexpr float kButtonColumnMinWidth = 50.0f;
constexpr float kAssignedCommandColumnMinWidth = 100.0f;
constexpr float kHostColumnMinWidth = 10.0f;
constexpr std::size_t kHostTextKinds = 3; // context, command, description

char16_t FoldAscii(char16_t c)
{
    return (c >= 0x41 && c <= 0x5A) ? static_cast<char16_t>(c + 0x20) : c;
}

// Every cell shows something, so an empty cell is a single space.
const UString kEmptyCell = u" ";

const UString& SpaceIfEmpty(const UString& text)
{
    return text.empty() ? kEmptyCell : text;
}

} // namespace

ControlSurfaceButtonAssignmentDialog::AssignableCommandsFunction
    ControlSurfaceButtonAssignmentDialog::sAssignableCommandsFunction;

void ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction(AssignableCommandsFunction function)
{
    sAssignableCommandsFunction = std::move(function);
}

ControlSurfaceButtonAssignmentDialog::ControlSurfaceButtonAssignmentDialog(
    const Quillo::SupplierInterface* drawSupplier, HWND parent, const std::vector<AssignableCommand>& assignableCommands,
    ControlSurfaceUserButtons& userButtons)
    : UI_ArchivedDialog(drawSupplier, ControlSurfacePluginHost::GetInstance().GetResourceManager(), kLayoutName,
                        Localizer::Get(kDialogTitle), parent, true, true, Quillo::FloatPoint{0.0f, 0.0f},
                        MakeUI_Callback<RefPtr<UI_Node>(const UString&)>(&CreateCustomNode), false,
                        kArchivedDialogOption_Modal),
      fDrawSupplier(drawSupplier),
      fAssignableCommands(assignableCommands),
      fDragType(kCommandListRowDragType),
      fUserButtons(&userButtons)
{
    if (!sAssignableCommandsFunction.empty())
        fAssignableCommands = sAssignableCommandsFunction();

    for (const AssignableCommand& command : fAssignableCommands) {
        // The first of equal IDs stays.
        fFirstOfID.push_back(fCommandsByID.emplace(command.commandID, &command).first->second);
        if (!command.description.empty())
            fHasDescriptions = true;
        if (!command.contextID.empty())
            fHasContexts = true;
    }

    (void)RegisterCustomDataType(fDragType);

    const RefPtr<UI_Button> ok = GetNodeForIDAs<UI_Button>("OkButton");
    const RefPtr<UI_Button> cancel = GetNodeForIDAs<UI_Button>("CancelButton");
    fFindField = GetNodeForIDAs<UI_SearchBox>("FindTextEdit");

    fFindField->NotifyWhenChangedInteractively(MakeUI_Callback<void(const UI_InteractiveControlChangedMessage*)>(
        [this](const UI_InteractiveControlChangedMessage* m) { OnHostCommandListFindChangedInteractively(m); }));
    fFindField->NotifyWhenChanged(MakeUI_Callback<void(const UI_ControlChangedMessage*)>(
        [this](const UI_ControlChangedMessage* m) { OnHostCommandListFindChanged(m); }));

    SetupButtonCommandList();
    SetupHostCommandList();

    SetButtons(ok, cancel);
    FlipNodePositionsOnMac(ok, cancel);

    fDropTarget.Bind(this);
}

ControlSurfaceButtonAssignmentDialog::~ControlSurfaceButtonAssignmentDialog() = default;

RefPtr<UI_Node> ControlSurfaceButtonAssignmentDialog::CreateCustomNode(const UString& className)
{
    if (className == u"UI_SearchBox")
        return RefPtr<UI_Node>(new UI_SearchBox(false, false));
    if (className == u"DialogRoot")
        return RefPtr<UI_Node>(new UI_SubView);
    return nullptr;
}

void ControlSurfaceButtonAssignmentDialog::SetupButtonCommandList()
{
    fButtonList = GetNodeForIDAs<UI_MultiColumnTree>("ButtonCommandList");
    UI_MultiColumnTree& list = *fButtonList;

    list.SetAllowChildren(false);
    list.SetIndicateFocus(true);
    list.SetSupportNoneSelected(false);
    list.SetSupportDeselectAllOnEmptyTreeClick(false);
    list.SetSupportMultipleSelections(false);
    list.SetFullRowSelection(true);
    list.SetSupportNonArrowKeysToSelectRow(false);
    list.SetSupportDragOverRow(true);

    list.SetDrawCellOfRowCallback(MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t,
                                                       Quillo::FloatRect)>(
        [this](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column, Quillo::FloatRect rect) {
            OnButtonCommandListDrawCellOfRow(context, std::move(row), column, rect);
        }));
    list.SetDropSupportCallback(MakeUI_Callback<bool(DropAction, DropSupportData*)>(
        [this](DropAction action, DropSupportData* data) { return OnButtonCommandListDropSupport(action, data); }));

    list.SetNumberOfColumns(0);
    const UI_MultiColumnTreeHeaderRowPtr header(new UI_MultiColumnTreeHeaderRow(fButtonList.get()));
    header->ShowSortIndicator(false);
    header->SetColumnBestFitWidthCallback(MakeUI_Callback<float(std::uint32_t)>(
        [this](std::uint32_t columnID) { return OnButtonCommandListColumnBestFitWidth(columnID); }));

    fButtonColumnID = header->AppendColumn(Localizer::Get(kButtonHeader), 0);
    fAssignedCommandColumnID = header->AppendColumn(Localizer::Get(kCommandHeader), 0);
    header->SetColumnWidth(fButtonColumnID, 150.0f);
    header->SetColumnWidth(fAssignedCommandColumnID, 300.0f);

    PopulateButtonCommandList();
    list.ScrollToTop();
    list.SetAutoResizableColumns({1});
}

void ControlSurfaceButtonAssignmentDialog::SetupHostCommandList()
{
    fHostList = GetNodeForIDAs<UI_MultiColumnTree>("HostCommandList");
    UI_MultiColumnTree& list = *fHostList;

    list.SetAllowChildren(false);
    list.SetIndicateFocus(true);
    list.SetSupportNoneSelected(false);
    list.SetSupportDeselectAllOnEmptyTreeClick(false);
    list.SetSupportMultipleSelections(false);
    list.SetFullRowSelection(true);
    list.SetSupportNonArrowKeysToSelectRow(false);
    list.SetAllowRowDragging(true);

    list.SetDrawCellOfRowCallback(MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t,
                                                       Quillo::FloatRect)>(
        [this](Quillo::Context* context, UI_MultiColumnTreeRowPtr row, std::uint32_t column, Quillo::FloatRect rect) {
            OnHostCommandListDrawCellOfRow(context, std::move(row), column, rect);
        }));
    list.SetCellSortDataCallback(MakeUI_Callback<UString(UI_MultiColumnTreeRowPtr, std::uint32_t)>(
        [this](UI_MultiColumnTreeRowPtr row, std::uint32_t column) {
            return OnGetHostCommandListCellText(std::move(row), column);
        }));
    list.SetSelectedRowsBeingDraggedCallback(MakeUI_Callback<bool(const MouseEvent&)>(
        [this](const MouseEvent& event) { return OnHostCommandListSelectedRowsBeingDragged(event); }));
    using ClickSignature = void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t);
    list.SetRowSingleClickDownCallback(MakeUI_Callback<ClickSignature>(
        [this](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point, ModifierFlags mods, std::uint32_t n) {
            OnHostCommandListRowSingleClickDown(std::move(row), point, mods, n);
        }));
    list.SetRowSingleClickUpCallback(MakeUI_Callback<ClickSignature>(
        [this](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint& point, ModifierFlags mods, std::uint32_t n) {
            OnHostCommandListRowSingleClickUp(std::move(row), point, mods, n);
        }));

    list.SetNumberOfColumns(0);
    const UI_MultiColumnTreeHeaderRowPtr header(new UI_MultiColumnTreeHeaderRow(fHostList.get()));
    header->ShowSortIndicator(true);
    header->SetColumnBestFitWidthCallback(MakeUI_Callback<float(std::uint32_t)>(
        [this](std::uint32_t columnID) { return GetHostCommandListColumnBestFitWidth(columnID); }));

    fCommandColumnID = header->AppendColumn(Localizer::Get(kCommandHeader), 0);
    if (fHasContexts) {
        fContextColumnID = header->AppendColumn(Localizer::Get(kContextHeader), 0);
        header->SetColumnWidth(fContextColumnID, 150.0f);
    }
    if (fHasDescriptions)
        fDescriptionColumnID = header->AppendColumn(Localizer::Get(kDescriptionHeader), 0);
    header->SetColumnWidth(fCommandColumnID, 150.0f);
    if (fHasDescriptions)
        header->SetColumnWidth(fDescriptionColumnID, 300.0f);

    PopulateHostCommandList();
    list.SortTree();
    if (fHasDescriptions)
        list.SetAutoResizableColumns({1, 0});
    else
        list.SetAutoResizableColumns({});
}

void ControlSurfaceButtonAssignmentDialog::PopulateButtonCommandList()
{
    fButtonRows.clear();
    fButtonList->RemoveAllRows(false);

    UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow deferLayout(fButtonList);
    const std::uint64_t count = fUserButtons->Size();
    std::unordered_map<std::u16string_view, std::uint64_t> firstOfID; // views into the buttons
    firstOfID.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const UI_MultiColumnTreeRowPtr row = fButtonList->CreateAndAppendRow(nullptr, true, true);
        const UString& buttonID = (*fUserButtons)[i].buttonID;
        const std::uint64_t first = firstOfID.emplace(buttonID, i).first->second; // as the search by ID finds
        fButtonRows.emplace(row.get(), ButtonRow{buttonID, first});
    }

    fButtonList->SetColumnWidth(0, std::max(OnButtonCommandListColumnBestFitWidth(fButtonColumnID),
                                            kButtonColumnMinWidth));
    fButtonList->SetColumnWidth(1, std::max(OnButtonCommandListColumnBestFitWidth(fAssignedCommandColumnID),
                                            kAssignedCommandColumnMinWidth));
    fButtonList->LayoutAfterAppendRow(nullptr);
    fButtonList->UI_Invalidate(nullptr, 0);
}

void ControlSurfaceButtonAssignmentDialog::PopulateHostCommandList()
{
    fHostRows.clear();
    fHostRows.reserve(fAssignableCommands.size());
    fListedCommands.clear();
    fHostList->RemoveAllRows(false);

    UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow deferLayout(fHostList);
    for (std::size_t i = 0; i < fAssignableCommands.size(); ++i) {
        const AssignableCommand& command = fAssignableCommands[i];
        if (command.commandName.empty())
            continue;
        if (MatchesFindTextField(command.commandName) || MatchesFindTextField(command.description) ||
            MatchesFindTextField(command.contextName)) {
            const UI_MultiColumnTreeRowPtr row = fHostList->CreateAndAppendRow(nullptr, true, true);
            fHostRows.emplace(row.get(), HostRow{fFirstOfID[i]});
            fListedCommands.push_back(fFirstOfID[i]);
        }
    }

    // Each shown column gets its own best fit, wherever it stands.
    const UI_MultiColumnTreeHeaderRowPtr header = fHostList->GetHeaderRow();
    for (const std::uint32_t columnID : {fContextColumnID, fCommandColumnID, fDescriptionColumnID}) {
        if (columnID == 0 || !header)
            continue;
        const std::int32_t position = header->GetColumnIndex(columnID);
        if (position < 0)
            continue;
        fHostList->SetColumnWidth(static_cast<std::uint32_t>(position),
                                  std::max(GetHostCommandListColumnBestFitWidth(columnID), kHostColumnMinWidth));
    }
    fHostList->LayoutAfterAppendRow(nullptr);
    fHostList->ScrollToTop();
}

ControlSurfaceUserButtonAssignment* ControlSurfaceButtonAssignmentDialog::ButtonOfRow(const ButtonRow& row) const
{
    // The list is not meant to change under the dialog; should it have, search it again.
    if (row.index < fUserButtons->Size() && (*fUserButtons)[row.index].buttonID == row.buttonID)
        return &(*fUserButtons)[row.index];
    return fUserButtons->GetButtonAssignmentForID(row.buttonID);
}

void ControlSurfaceButtonAssignmentDialog::GetButtonCommandListCellTextForRow(UI_MultiColumnTreeRowPtr row,
                                                                              std::uint32_t columnID,
                                                                              UString& text) const
{
    const auto found = fButtonRows.find(row.get());
    text = found == fButtonRows.end() ? kEmptyCell : ButtonCellText(found->second, columnID);
}

const UString& ControlSurfaceButtonAssignmentDialog::ButtonCellText(const ButtonRow& row, std::uint32_t columnID) const
{
    if (const ControlSurfaceUserButtonAssignment* assignment = ButtonOfRow(row)) {
        if (columnID == fButtonColumnID)
            return SpaceIfEmpty(assignment->buttonName);
        if (columnID == fAssignedCommandColumnID && !assignment->commandID.empty()) {
            const auto command = fCommandsByID.find(assignment->commandID);
            if (command != fCommandsByID.end())
                return SpaceIfEmpty(command->second->commandName);
        }
    }
    return kEmptyCell;
}

void ControlSurfaceButtonAssignmentDialog::GetHostCommandListCellTextForRow(UI_MultiColumnTreeRowPtr row,
                                                                            std::uint32_t columnID,
                                                                            UString& text) const
{
    const auto found = fHostRows.find(row.get());
    text = found == fHostRows.end() ? kEmptyCell : HostCellText(found->second, columnID);
}

const UString& ControlSurfaceButtonAssignmentDialog::HostCellText(const HostRow& row, std::uint32_t columnID) const
{
    if (row.command) {
        const AssignableCommand& command = *row.command;
        // The flags keep a column never created (identifier 0) from matching.
        if (fHasContexts && columnID == fContextColumnID)
            return SpaceIfEmpty(command.contextName);
        if (columnID == fCommandColumnID)
            return SpaceIfEmpty(command.commandName);
        if (fHasDescriptions && columnID == fDescriptionColumnID)
            return SpaceIfEmpty(command.description);
    }
    return kEmptyCell;
}

void ControlSurfaceButtonAssignmentDialog::OnButtonCommandListDrawCellOfRow(Quillo::Context* context,
                                                                            UI_MultiColumnTreeRowPtr row,
                                                                            std::uint32_t columnIndex,
                                                                            Quillo::FloatRect cellRect)
{
    const UI_MultiColumnTreeHeaderRowPtr header = fButtonList->GetHeaderRow();
    if (!header || !context)
        return;
    UString text;
    GetButtonCommandListCellTextForRow(std::move(row), header->GetColumnAt(columnIndex), text);
    if (context)
        detail::DrawCellText(*context, cellRect, text, /*disabled*/ false, Quillo::kTextTruncation_End);
}

void ControlSurfaceButtonAssignmentDialog::OnHostCommandListDrawCellOfRow(Quillo::Context* context,
                                                                          UI_MultiColumnTreeRowPtr row,
                                                                          std::uint32_t columnIndex,
                                                                          Quillo::FloatRect cellRect)
{
    const UI_MultiColumnTreeHeaderRowPtr header = fHostList->GetHeaderRow();
    if (!header || !context)
        return;
    UString text;
    GetHostCommandListCellTextForRow(std::move(row), header->GetColumnAt(columnIndex), text);
    if (context)
        detail::DrawCellText(*context, cellRect, text, /*disabled*/ false, Quillo::kTextTruncation_End);
}

UString ControlSurfaceButtonAssignmentDialog::OnGetHostCommandListCellText(UI_MultiColumnTreeRowPtr row,
                                                                           std::uint32_t columnIndex)
{
    const UI_MultiColumnTreeHeaderRowPtr header = fHostList->GetHeaderRow();
    if (!header)
        return UString();
    UString text;
    GetHostCommandListCellTextForRow(std::move(row), header->GetColumnAt(columnIndex), text);
    return text;
}

float ControlSurfaceButtonAssignmentDialog::OnButtonCommandListColumnBestFitWidth(std::uint32_t columnID)
{
    const Quillo::SupplierInterface* supplier = UI_GetDrawSupplier();
    if (!supplier)
        return 0.0f; // nothing to measure with: the callers' floors apply
    const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(kCellFontNumber), UString(), kCellFontSize);
    float widest = 0.0f;
    for (const auto& entry : fButtonRows) {
        const UString& text = ButtonCellText(entry.second, columnID);
        const float width = std::trunc(supplier->GetStringWidth(font, text)) + kCellTextInset + 1.0f;
        widest = std::max(widest, width);
    }
    return widest;
}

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
    if (fHasContexts && columnID == fContextColumnID)
        kind = 0;
    else if (columnID == fCommandColumnID)
        kind = 1;
    else if (fHasDescriptions && columnID == fDescriptionColumnID)
        kind = 2;
    if (kind == kHostTextKinds)
        return fHostRows.empty() ? 0.0f : fit(kEmptyCell); // every cell is blank

    // The commands and the font stay as they are while the dialog lives, so each text is
    // measured once; a refit after a keystroke then reads one number per listed row.
    if (supplier != fHostWidthsSupplier) {
        fHostWidths.assign(fAssignableCommands.size() * kHostTextKinds, -1.0f);
        fHostWidthsSupplier = supplier;
    }
    float widest = 0.0f;
    for (const AssignableCommand* command : fListedCommands) {
        float& width = fHostWidths[static_cast<std::size_t>(command - fAssignableCommands.data()) * kHostTextKinds + kind];
        if (width < 0.0f)
            width = fit(HostCellText(HostRow{command}, columnID));
        widest = std::max(widest, width);
    }
    return widest;
}

bool ControlSurfaceButtonAssignmentDialog::MatchesFindTextField(const UString& text) const
{
    const UString& find = fFindField->GetValue();
    if (find.size() > text.size())
        return false;
    // Only ASCII capitals fold; every other code unit must be equal as it is.
    const auto match = std::search(text.begin(), text.end(), find.begin(), find.end(),
                                   [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); });
    return match != text.end() || find.empty();
}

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
    if (kind == kUI_InteractiveChange_Edit || kind == kUI_InteractiveChange_Clear)
        PopulateHostCommandList();
}

void ControlSurfaceButtonAssignmentDialog::OnHostCommandListRowSingleClickDown(UI_MultiColumnTreeRowPtr row,
                                                                               const Quillo::FloatPoint&,
                                                                               ModifierFlags, std::uint32_t)
{
    fPressedHostRow = std::move(row);
}

void ControlSurfaceButtonAssignmentDialog::OnHostCommandListRowSingleClickUp(UI_MultiColumnTreeRowPtr,
                                                                             const Quillo::FloatPoint&, ModifierFlags,
                                                                             std::uint32_t)
{
    fPressedHostRow = nullptr;
}

bool ControlSurfaceButtonAssignmentDialog::OnHostCommandListSelectedRowsBeingDragged(const MouseEvent& event)
{
    if (!fPressedHostRow)
        return false;
    fHostList->SelectRow(fPressedHostRow, true, false, true);

    const UI_MultiColumnTree::RowList selected = fHostList->GetSelectedRows();
    if (selected.size() == 1) {
        OS_SendData sender(event.GetOSEvent());
        const auto found = fHostRows.find(selected.front().get());
        if (found != fHostRows.end()) {
            sender.PutAsString(fDragType, found->second.command->commandID);
            std::uint32_t effect = 0;
            (void)sender.DoDragAndDrop(kDragAllowedEffects, &effect);
        }
    }
    return true;
}

bool ControlSurfaceButtonAssignmentDialog::OnButtonCommandListDropSupport(DropAction action, DropSupportData* data)
{
    if (!data || !data->receivedData)
        return true;
    UString commandID;
    if (!data->receivedData->GetAsString(fDragType, commandID))
        return true; // someone else's data: no feedback, no answer

    switch (action) {
    case kDropAction_Enter:
    case kDropAction_Move:
        fButtonList->ShowDragFeedback(true);
        data->accept = data->row != nullptr;
        break;
    case kDropAction_Drop:
        if (data->row) {
            const auto found = fButtonRows.find(data->row);
            ControlSurfaceUserButtonAssignment* assignment =
                found != fButtonRows.end() ? ButtonOfRow(found->second) : nullptr;
            if (assignment) {
                assignment->commandID = commandID;
                data->accept = true;
                fButtonList->SetColumnWidth(1, std::max(OnButtonCommandListColumnBestFitWidth(fAssignedCommandColumnID),
                                                        kAssignedCommandColumnMinWidth));
                fButtonList->UI_Invalidate(nullptr, 0);
            }
        }
        fButtonList->ShowDragFeedback(false);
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
    const UI_MultiColumnTree::RowList selected = fButtonList->GetSelectedRows();
    if (selected.size() != 1)
        return;
    const auto found = fButtonRows.find(selected.front().get());
    if (found == fButtonRows.end())
        return;
    ControlSurfaceUserButtonAssignment* assignment = ButtonOfRow(found->second);
    if (!assignment)
        return;
    assignment->commandID.clear();
    fButtonList->UI_Invalidate(nullptr, 0);
}

bool ControlSurfaceButtonAssignmentDialog::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    if (node && node == fButtonList.get() && event.GetKind() == kKeyboardEvent_KeyDown &&
        (event.GetCode() == kKeyboardCode_Delete || event.GetCode() == kKeyboardCode_Backspace)) {
        RemoveSelectedButtonAssignment();
        return true;
    }
    return UI_Dialog::UI_DoKeyboardEvent(node, event);
}

} // namespace zorcontrolsurfacehost
