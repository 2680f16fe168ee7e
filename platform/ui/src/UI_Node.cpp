#include <zorui/UI_Node.h>

#include <zorui/OS_Window.h>
#include <zorui/WindowBackend.h>

#include <quillo/Context.h>

#include <zorcore/Error.h>

#include <algorithm>

namespace zorui {

void ThrowInvalidTypeConversion()
{
    zorcore::ThrowError(1, zorcore::kInvalidTypeConversionError);
}

UI_Node::UI_Node() = default;

UI_Node::~UI_Node()
{
    for (auto& child : children_)
        child->parent_ = nullptr;
}

void UI_Node::UI_SetLocalRect(const Quillo::FloatRect& rect)
{
    const float dw = rect.width - rect_.width;
    const float dh = rect.height - rect_.height;
    // The first size a node gets (from nothing) is the one its children were laid out for.
    const bool sized = rect_.width > 0.0f || rect_.height > 0.0f;
    rect_ = rect;
    if (sized && (dw != 0.0f || dh != 0.0f)) {
        // Children follow the new size as their binding says: each bit moves one edge with
        // the parent's right or bottom edge.
        for (auto& child : children_) {
            const std::uint32_t b = child->binding_;
            if (b == 0)
                continue;
            const Quillo::FloatRect r = child->rect_;
            const float left = r.left + ((b & kUI_Binding_Left) ? dw : 0.0f);
            const float top = r.top + ((b & kUI_Binding_Top) ? dh : 0.0f);
            const float right = r.Right() + ((b & kUI_Binding_Right) ? dw : 0.0f);
            const float bottom = r.Bottom() + ((b & kUI_Binding_Bottom) ? dh : 0.0f);
            child->UI_SetLocalRect({left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)});
        }
    }
    UI_Invalidate();
}

void UI_Node::UI_Show(bool show)
{
    if (visible_ == show)
        return;
    visible_ = show;
    if (!show)
        if (OS_Window* window = UI_GetWindow())
            window->NodeBecameUnavailable(this);
    if (parent_)
        parent_->UI_Invalidate();
}

bool UI_Node::UI_IsShown() const
{
    for (const UI_Node* n = this; n; n = n->parent_)
        if (!n->visible_)
            return false;
    return true;
}

void UI_Node::UI_SetDisabled(bool disabled)
{
    if (disabled_ == disabled)
        return;
    disabled_ = disabled;
    if (disabled)
        if (OS_Window* window = UI_GetWindow())
            window->NodeBecameUnavailable(this);
    UI_Invalidate();
}

bool UI_Node::UI_IsDisabled() const
{
    for (const UI_Node* n = this; n; n = n->parent_)
        if (n->disabled_)
            return true;
    return false;
}

void UI_Node::UI_Invalidate(const Quillo::FloatRect*, std::uint32_t)
{
    ++invalidations_;
    // Headless windows are drawn when someone asks for a picture; on a screen the window
    // paints again soon.
    if (WindowBackend* backend = WindowBackend::Current())
        if (OS_Window* window = UI_GetWindow(); window && window->OS_IsOpen())
            backend->WindowInvalidated(*window);
}

void UI_Node::UI_AppendChild(const zorcore::RefPtr<UI_Node>& child)
{
    if (!child)
        return;
    // A node under itself or its own descendant would make a loop of parents.
    for (const UI_Node* n = this; n; n = n->parent_)
        if (n == child.get())
            return;
    if (child->parent_)
        child->parent_->UI_RemoveChild(child.get());
    children_.push_back(child);
    child->parent_ = this;
    child->UI_ParentChanged();
    UI_Invalidate();
}

void UI_Node::UI_RemoveChild(UI_Node* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    zorcore::RefPtr<UI_Node> keep = *it;
    if (OS_Window* window = UI_GetWindow())
        window->NodeBecameUnavailable(child);
    children_.erase(it);
    child->parent_ = nullptr;
    child->UI_ParentChanged();
    UI_Invalidate();
}

UI_Node* UI_Node::UI_GetRootNode() const
{
    const UI_Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return const_cast<UI_Node*>(n);
}

OS_Window* UI_Node::UI_GetWindow() const
{
    return dynamic_cast<OS_Window*>(UI_GetRootNode());
}

UI_Node* UI_Node::UI_FindNodeByID(const std::string& id)
{
    if (identifier_ == id)
        return this;
    for (auto& child : children_)
        if (UI_Node* found = child->UI_FindNodeByID(id))
            return found;
    return nullptr;
}

const Quillo::SupplierInterface* UI_Node::UI_GetDrawSupplier() const
{
    for (const UI_Node* n = this; n; n = n->parent_)
        if (n->supplier_)
            return n->supplier_;
    return nullptr;
}

Quillo::FloatPoint UI_Node::UI_LocalToWindow(Quillo::FloatPoint local) const
{
    // The root's own rectangle places the window on the screen; it is not part of window
    // coordinates.
    for (const UI_Node* n = this; n->parent_; n = n->parent_) {
        local.x += n->rect_.left;
        local.y += n->rect_.top;
    }
    return local;
}

Quillo::FloatPoint UI_Node::UI_WindowToLocal(Quillo::FloatPoint window) const
{
    const Quillo::FloatPoint origin = UI_LocalToWindow({0.0f, 0.0f});
    return {window.x - origin.x, window.y - origin.y};
}

Quillo::FloatRect UI_Node::UI_GetWindowRect() const
{
    const Quillo::FloatPoint origin = UI_LocalToWindow({0.0f, 0.0f});
    return {origin.x, origin.y, rect_.width, rect_.height};
}

UI_Node* UI_Node::UI_HitTest(Quillo::FloatPoint point)
{
    if (!visible_ || !UI_GetBounds().Contains(point))
        return nullptr;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        UI_Node* child = it->get();
        const Quillo::FloatRect r = child->rect_;
        if (UI_Node* hit = child->UI_HitTest({point.x - r.left, point.y - r.top}))
            return hit;
    }
    return this;
}

bool UI_Node::UI_SetFocus()
{
    OS_Window* window = UI_GetWindow();
    if (!window || !UI_AcceptsFocus() || !UI_IsShown() || UI_IsDisabled())
        return false;
    window->SetFocusNode(this);
    return true;
}

bool UI_Node::UI_HasFocus() const
{
    OS_Window* window = UI_GetWindow();
    return window && window->GetFocusNode() == this;
}

bool UI_Node::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint)
{
    return false;
}

void UI_Node::UI_DoMouseMoved(const MouseEvent&, Quillo::FloatPoint) {}

void UI_Node::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint) {}

zorcore::UString UI_Node::UI_TakeMnemonic(const zorcore::UString& text)
{
    mnemonic_ = 0;
    mnemonicIndex_ = -1;
    zorcore::UString shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && mnemonic_ == 0) {
                const char16_t c = text[i];
                mnemonic_ = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
                mnemonicIndex_ = static_cast<int>(shown.size());
            }
        }
        shown.push_back(text[i]);
    }
    return shown;
}

bool UI_Node::UI_DoMiddleClick(const MouseEvent&, Quillo::FloatPoint)
{
    return false;
}

bool UI_Node::UI_DoMouseWheel(const MouseEvent&, Quillo::FloatPoint)
{
    return false;
}

bool UI_Node::UI_DoKeyPress(const KeyboardEvent&)
{
    return false;
}

bool UI_Node::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    if (!node || node->UI_IsDisabled())
        return false;
    return node->UI_DoKeyPress(event);
}

void UI_Node::UI_FocusChanged(bool)
{
    UI_Invalidate();
}

bool UI_Node::UI_DoDragAction(DropAction, const OS_ReceivedData*, Quillo::FloatPoint, std::uint32_t*)
{
    return false;
}

void UI_Node::Draw(Quillo::Context& context)
{
    if (!visible_)
        return;
    UI_DrawSelf(context);
    for (auto& child : children_) {
        if (!child->visible_)
            continue;
        const Quillo::FloatRect r = child->rect_;
        context.SaveState();
        context.Translate(r.left, r.top);
        context.ClipToRect({0.0f, 0.0f, r.width, r.height});
        child->Draw(context);
        context.RestoreState();
    }
}

void UI_Node::UI_DrawSelf(Quillo::Context&) {}

} // namespace zorui
