#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_NodeBuilder.h>

#include <quillo/FloatPoint.h>

#include <cstdint>
#include <string>

namespace zorui {

class OS_ResourceManager;

// Options of UI_ArchivedDialog (a mask).
inline constexpr std::uint32_t kArchivedDialogOption_None = 0;
inline constexpr std::uint32_t kArchivedDialogOption_Modal = 1; // blocks the other windows while it runs

// A dialog whose content is a layout archive (see UI_NodeBuilder) read from the "xml"
// resource of that name. The built root becomes the dialog's only child, at the dialog's
// top-left, and gives the dialog its size. Without a resource manager or without the
// resource the dialog is empty; lookups of its nodes then fail.
class ZORUI_API UI_ArchivedDialog : public UI_Dialog {
public:
    using NodeMap = UI_NodeBuilder::NodeMap;
    using CustomNodeFactory = UI_NodeBuilder::CustomNodeFactory;

    // centerOnParent: placed over the middle of the parent window (at position when there is
    // none); closeBoxCancels: the title bar's close box cancels; resizable: the user may
    // resize the dialog (the layout bindings then apply).
    UI_ArchivedDialog(const Quillo::SupplierInterface* supplier, const OS_ResourceManager* resources,
                      const std::string& layoutName, const zorcore::UString& title, HWND parent,
                      bool centerOnParent = true, bool closeBoxCancels = true,
                      Quillo::FloatPoint position = Quillo::FloatPoint{},
                      const CustomNodeFactory& factory = CustomNodeFactory(), bool resizable = false,
                      std::uint32_t options = kArchivedDialogOption_Modal);
    ~UI_ArchivedDialog() override;

    // The node with that identifier (exact comparison), or null.
    zorcore::RefPtr<UI_Node> GetNodeForID(const std::string& id) const;
    // The node as T; the invalid-type-conversion error when missing or of another class.
    template <typename T>
    zorcore::RefPtr<T> GetNodeForIDAs(const std::string& id) const
    {
        return UI_NodeCast<T>(GetNodeForID(id));
    }
    const NodeMap& GetNodeMap() const { return nodes_; }
    UI_Node* GetArchiveRoot() const { return root_.get(); }

    bool GetCloseBoxCancels() const { return closeBoxCancels_; }
    bool IsResizable() const { return resizable_; }
    std::uint32_t GetOptions() const { return options_; }

    // The title bar's close box cancels only when the dialog was made so.
    void OS_CloseRequested() override;

private:
    NodeMap nodes_;
    zorcore::RefPtr<UI_Node> root_;
    bool closeBoxCancels_;
    bool resizable_;
    std::uint32_t options_;
};

} // namespace zorui
