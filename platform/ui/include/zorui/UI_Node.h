#pragma once

#include <zorui/DropAction.h>
#include <zorui/Export.h>
#include <zorui/KeyboardEvent.h>
#include <zorui/MouseEvent.h>

#include <quillo/Drawable.h>
#include <quillo/FloatPoint.h>
#include <quillo/FloatRect.h>

#include <zorcore/RefCounted.h>
#include <zorcore/UString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quillo {
class Context;
class SupplierInterface;
} // namespace Quillo

namespace zorui {

class OS_ReceivedData;
class OS_Window;

// Layout binding bits: which edges of a node move with its parent's right and bottom edges
// when the parent changes size. A list that grows binds its right and bottom edges, a button
// that keeps to the right edge binds its left and right ones.
enum UI_LayoutBinding : std::uint32_t {
    kUI_Binding_Left = 1,   // the left edge moves with the parent's right edge
    kUI_Binding_Top = 2,    // the top edge moves with the parent's bottom edge
    kUI_Binding_Right = 4,  // the right edge moves with the parent's right edge
    kUI_Binding_Bottom = 8, // the bottom edge moves with the parent's bottom edge
};

// A node of the UI tree. Each node has a rectangle in its parent's coordinates, children drawn
// in order on top of it, and may be hidden or disabled. Hidden nodes are neither drawn nor
// hit; a disabled node (or one inside a disabled node) receives no mouse or keyboard events.
class ZORUI_API UI_Node : public zorcore::RefCountedObject, public Quillo::Drawable {
public:
    UI_Node();
    ~UI_Node() override;
    UI_Node(const UI_Node&) = delete;
    UI_Node& operator=(const UI_Node&) = delete;

    // Identifier and the class name the layout gave the node (both may be empty).
    const std::string& UI_GetIdentifier() const { return identifier_; }
    void UI_SetIdentifier(const std::string& id) { identifier_ = id; }
    const zorcore::UString& UI_GetClassName() const { return className_; }
    void UI_SetClassName(const zorcore::UString& name) { className_ = name; }

    // Rectangle in the parent's coordinates.
    Quillo::FloatRect UI_GetLocalRect() const { return rect_; }
    virtual void UI_SetLocalRect(const Quillo::FloatRect& rect);
    // (0, 0, width, height): the node's own coordinates.
    Quillo::FloatRect UI_GetBounds() const { return {0.0f, 0.0f, rect_.width, rect_.height}; }

    void UI_Show(bool show = true);
    void UI_Hide() { UI_Show(false); }
    bool UI_IsVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool UI_IsShown() const;

    void UI_SetDisabled(bool disabled);
    // True when this node or one of its ancestors is disabled.
    bool UI_IsDisabled() const;
    bool UI_IsDisabledSelf() const { return disabled_; }

    // Marks (part of) the node as needing to be redrawn. rect null: the whole node.
    void UI_Invalidate(const Quillo::FloatRect* rect = nullptr, std::uint32_t flags = 0);
    std::uint32_t UI_GetInvalidationCount() const { return invalidations_; }

    // Tree.
    // Appends child (taking it from its previous parent); nothing when it is this node or one
    // of its ancestors.
    void UI_AppendChild(const zorcore::RefPtr<UI_Node>& child);
    void UI_RemoveChild(UI_Node* child);
    const std::vector<zorcore::RefPtr<UI_Node>>& UI_GetChildren() const { return children_; }
    UI_Node* UI_GetParent() const { return parent_; }
    // The topmost ancestor (the node itself when it has no parent).
    UI_Node* UI_GetRootNode() const;
    // The window that holds the node, or null.
    OS_Window* UI_GetWindow() const;
    // First node of this subtree (this included) with the identifier, depth first.
    UI_Node* UI_FindNodeByID(const std::string& id);

    // The supplier set on this node or the nearest ancestor; null when none has one.
    const Quillo::SupplierInterface* UI_GetDrawSupplier() const;
    void UI_SetDrawSupplier(const Quillo::SupplierInterface* supplier) { supplier_ = supplier; }

    // Geometry against the window (the root's coordinates).
    Quillo::FloatPoint UI_LocalToWindow(Quillo::FloatPoint local) const;
    Quillo::FloatPoint UI_WindowToLocal(Quillo::FloatPoint window) const;
    Quillo::FloatRect UI_GetWindowRect() const;

    // The deepest shown node under point (this node's coordinates), children tested from the
    // last drawn; null when the point is outside or the node is hidden.
    UI_Node* UI_HitTest(Quillo::FloatPoint point);

    // Keyboard focus.
    virtual bool UI_AcceptsFocus() const { return focusable_; }
    void UI_SetFocusable(bool focusable) { focusable_ = focusable; }
    bool UI_SetFocus();
    bool UI_HasFocus() const;

    // Event handlers, called by the window with points in this node's coordinates. A mouse
    // down that returns true makes this node the receiver of the moves and the release.
    virtual bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local);
    virtual void UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local);
    virtual void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local);
    virtual bool UI_DoMouseWheel(const MouseEvent& event, Quillo::FloatPoint local);
    // A middle-button press (paste the primary selection); true when used.
    virtual bool UI_DoMiddleClick(const MouseEvent& event, Quillo::FloatPoint local);
    // The node's own keys, while it has the focus; true when used.
    virtual bool UI_DoKeyPress(const KeyboardEvent& event);
    // Every keyboard event of a window enters at the window with the node that has the focus
    // (the window itself when none has it). The default hands it to that node's own keys.
    virtual bool UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event);
    virtual void UI_FocusChanged(bool hasFocus);
    // The focus came by Tab (after UI_FocusChanged): a text field selects its text.
    virtual void UI_FocusedByKeyboard() {}

    // A help text: shown as a tooltip while the pointer rests on the node.
    const zorcore::UString& UI_GetHelpText() const { return helpText_; }
    void UI_SetHelpText(const zorcore::UString& text) { helpText_ = text; }

    // Mnemonics: the letter that Alt+letter reaches the node with (0: none) and its index in
    // the text the node shows, drawn underlined. A node that has one acts on it in
    // UI_DoMnemonic (a button presses itself); a label that does not leaves the focus to the
    // next control after it.
    char16_t UI_GetMnemonic() const { return mnemonic_; }
    int UI_GetMnemonicIndex() const { return mnemonicIndex_; }
    virtual bool UI_DoMnemonic() { return false; }
    // Text with "&" before the mnemonic letter ("&&" is one "&"): the text to show, the
    // mnemonic taken from it.
    zorcore::UString UI_TakeMnemonic(const zorcore::UString& text);

    // Drop support: whether the node takes part in drags over it, and each step of one.
    // Returns whether the node accepts the data at that point; effect may be null.
    virtual bool UI_AcceptsDrops() const { return false; }
    virtual bool UI_DoDragAction(DropAction action, const OS_ReceivedData* data, Quillo::FloatPoint local,
                                 std::uint32_t* effect);

    // Drawing: the node with its top-left corner at the context's origin, then its shown
    // children in order, each translated to its place and clipped to its rectangle.
    void Draw(Quillo::Context& context) override;
    // The node's own look, before its children.
    virtual void UI_DrawSelf(Quillo::Context& context);

    // Layout binding flags from the layout (UI_LayoutBinding: how the node follows its
    // parent's size; 0 keeps its place and size).
    std::uint32_t UI_GetLayoutBinding() const { return binding_; }
    void UI_SetLayoutBinding(std::uint32_t binding) { binding_ = binding; }

protected:
    // Called after a subtree changed parent.
    virtual void UI_ParentChanged() {}

private:
    std::string identifier_;
    zorcore::UString className_;
    Quillo::FloatRect rect_{};
    bool visible_ = true;
    bool disabled_ = false;
    bool focusable_ = false;
    std::uint32_t invalidations_ = 0;
    std::uint32_t binding_ = 0;
    zorcore::UString helpText_;
    char16_t mnemonic_ = 0;
    int mnemonicIndex_ = -1;
    UI_Node* parent_ = nullptr;
    std::vector<zorcore::RefPtr<UI_Node>> children_;
    const Quillo::SupplierInterface* supplier_ = nullptr;
};

using UI_NodePtr = zorcore::RefPtr<UI_Node>;

// The node as T, or the invalid-type-conversion error (level 1) when it is null or of
// another class.
template <typename T>
zorcore::RefPtr<T> UI_NodeCast(const zorcore::RefPtr<UI_Node>& node);

[[noreturn]] ZORUI_API void ThrowInvalidTypeConversion();

template <typename T>
zorcore::RefPtr<T> UI_NodeCast(const zorcore::RefPtr<UI_Node>& node)
{
    T* typed = dynamic_cast<T*>(node.get());
    if (!typed)
        ThrowInvalidTypeConversion();
    return zorcore::RefPtr<T>(typed);
}

} // namespace zorui
