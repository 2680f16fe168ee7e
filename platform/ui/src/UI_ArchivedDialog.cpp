/*
 * Builds a dialog's content from an XML layout resource and sizes the dialog to fit it. The
 * constructor does all the building and fills the table of nodes by id that GetNodeForID reads
 * later. If the resource is not found, the dialog stays without content and its size is zero.
 */
#include <zorui/UI_ArchivedDialog.h>

#include <zorui/OS_ResourceManager.h>

#include <vector>

namespace zorui {

UI_ArchivedDialog::UI_ArchivedDialog(const Quillo::SupplierInterface* supplier, const OS_ResourceManager* resources,
                                     const std::string& layoutName, const zorcore::UString& title, HWND parent,
                                     bool centerOnParent, bool closeBoxCancels, Quillo::FloatPoint position,
                                     const CustomNodeFactory& factory, bool resizable, std::uint32_t options)
    : UI_Dialog(title, parent), closeBoxCancels_(closeBoxCancels), resizable_(resizable), options_(options)
{
    UI_SetDrawSupplier(supplier);
    std::vector<unsigned char> bytes;
    if (resources && resources->GetBinary(layoutName, "xml", bytes)) {
        root_ = UI_NodeBuilder(bytes.data(), bytes.size()).Build(supplier, nodes_, factory);
        // Keeps the size the layout asks for but moves its origin to the dialog's corner.
        Quillo::FloatRect r = root_->UI_GetLocalRect();
        root_->UI_SetLocalRect({0.0f, 0.0f, r.width, r.height});
        // The layout fills the dialog, also when the user makes a resizable one larger.
        root_->UI_SetLayoutBinding(kUI_Binding_Right | kUI_Binding_Bottom);
        UI_AppendChild(root_);
    }
    const Quillo::FloatRect content = root_ ? root_->UI_GetLocalRect() : Quillo::FloatRect{};
    // Stands unless centring is asked for and parent is the handle of a live window of ours.
    Quillo::FloatPoint place = position;
    if (centerOnParent)
        if (OS_Window* owner = OS_Window::FromPlatformWindow(parent)) {
            const Quillo::FloatRect p = owner->UI_GetLocalRect();
            // Centres the content: a parent at left 0, 800 wide, with content 300 wide gives 0 +
            // (800 - 300) / 2 = 250.
            place = {p.left + (p.width - content.width) / 2.0f, p.top + (p.height - content.height) / 2.0f};
        }
    UI_SetLocalRect({place.x, place.y, content.width, content.height});
}

UI_ArchivedDialog::~UI_ArchivedDialog() = default;

// An id the layout does not have gives null, so callers must check.
zorcore::RefPtr<UI_Node> UI_ArchivedDialog::GetNodeForID(const std::string& id) const
{
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second;
}

void UI_ArchivedDialog::OS_CloseRequested()
{
    // The close box is ignored in one case only: a running modal dialog that was built with
    // closeBoxCancels false.
    if (closeBoxCancels_ || !IsModalRunning())
        UI_Dialog::OS_CloseRequested();
}

} // namespace zorui
