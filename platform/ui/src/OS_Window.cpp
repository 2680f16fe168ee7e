#include <zorui/OS_Window.h>

#include <zorui/UI_Button.h>
#include <zorui/UI_Popup.h>
#include <zorui/WindowBackend.h>

#include "KeepAlive.h"
#include "WindowSystem.h"

#include <quillo/Font.h>
#include <quillo/SupplierInterface.h>
#include <quillo/Theme.h>

#include <zorcore/Executor.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace zorui {

namespace {
std::mutex gHandlesMutex;
std::set<const PlatformWindow*>& LiveHandles()
{
    static auto* handles = new std::set<const PlatformWindow*>;
    return *handles;
}

// Foreign handles by X11 id: made once per id and kept until the process ends, so a handle an
// application holds never dangles.
std::map<std::uint32_t, PlatformWindow*>& ForeignHandles()
{
    static auto* handles = new std::map<std::uint32_t, PlatformWindow*>;
    return *handles;
}

bool IsInside(const UI_Node* node, const UI_Node* ancestor)
{
    for (const UI_Node* n = node; n; n = n->UI_GetParent())
        if (n == ancestor)
            return true;
    return false;
}

void CollectFocusable(UI_Node* node, std::vector<UI_Node*>& out)
{
    if (!node->UI_IsVisible() || node->UI_IsDisabledSelf())
        return;
    if (node->UI_AcceptsFocus())
        out.push_back(node);
    for (auto& child : node->UI_GetChildren())
        CollectFocusable(child.get(), out);
}

void CollectShown(UI_Node* node, std::vector<UI_Node*>& out)
{
    if (!node->UI_IsVisible() || node->UI_IsDisabledSelf())
        return;
    out.push_back(node);
    for (auto& child : node->UI_GetChildren())
        CollectShown(child.get(), out);
}

// Reading order: by rows from the top (nodes whose tops lie within a few pixels share a row),
// left to right in a row; equal places keep the tree's order.
void SortInReadingOrder(std::vector<UI_Node*>& nodes)
{
    constexpr float kRow = 8.0f;
    std::stable_sort(nodes.begin(), nodes.end(), [](const UI_Node* a, const UI_Node* b) {
        const Quillo::FloatRect ra = a->UI_GetWindowRect();
        const Quillo::FloatRect rb = b->UI_GetWindowRect();
        const float rowA = std::floor((ra.top + kRow / 2.0f) / kRow);
        const float rowB = std::floor((rb.top + kRow / 2.0f) / kRow);
        if (rowA != rowB)
            return rowA < rowB;
        return ra.left < rb.left;
    });
}
} // namespace

OS_Window::OS_Window(const zorcore::UString& title, HWND parent)
    : fTitle(title), fParent(parent), fPlatformWindow(new PlatformWindow{this}),
      fAlive(std::make_shared<OS_Window*>(this))
{
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    LiveHandles().insert(fPlatformWindow);
}

OS_Window::~OS_Window()
{
    fAlive.reset();
    if (fTipTimer) {
        fTipTimer->Close();
        fTipTimer->DiscardQueued();
    }
    if (fOpen)
        if (WindowBackend* backend = WindowBackend::Current())
            backend->WindowClosed(*this);
    {
        std::lock_guard<std::mutex> lock(gHandlesMutex);
        LiveHandles().erase(fPlatformWindow);
    }
    delete fPlatformWindow;
}

OS_Window* OS_Window::FromPlatformWindow(const PlatformWindow* handle)
{
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    if (!handle || !LiveHandles().count(handle))
        return nullptr;
    return handle->owner;
}

PlatformWindow* ForeignX11Window(std::uint32_t xid, std::string* whyNot)
{
    std::string reason;
    if (xid == 0) {
        reason = "0 is no X11 window id";
    } else if (WindowBackend* backend = WindowBackend::Current()) {
        if (!backend->CheckForeignWindow(xid, reason) && reason.empty())
            reason = "X11 window " + std::to_string(xid) + " was refused by the window system";
    }
    if (!reason.empty()) {
        if (whyNot)
            *whyNot = reason;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    PlatformWindow*& handle = ForeignHandles()[xid];
    if (!handle)
        handle = new PlatformWindow{nullptr, xid};
    return handle;
}

std::uint32_t GetForeignX11Window(const PlatformWindow* handle)
{
    if (!handle)
        return 0;
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    if (LiveHandles().count(handle))
        return 0;
    // Only a pointer handed out here is read: anything else may be garbage from a plug-in.
    for (const auto& [xid, foreign] : ForeignHandles())
        if (foreign == handle)
            return xid;
    return 0;
}

void OS_Window::OS_Open()
{
    if (fOpen)
        return;
    fOpen = true;
    // The keyboard starts at the first control that is not a button (Return there would press
    // that button rather than the default one), so that a window is usable without the mouse.
    if (!fFocus) {
        std::vector<UI_Node*> nodes;
        for (auto& child : UI_GetChildren())
            CollectFocusable(child.get(), nodes);
        SortInReadingOrder(nodes);
        for (UI_Node* node : nodes)
            if (!dynamic_cast<UI_Button*>(node) && IsUsable(node)) {
                KeepAlive keep(node);
                SetFocusNode(node);
                if (fFocus.get() == node)
                    node->UI_FocusedByKeyboard();
                break;
            }
    }
    if (WindowBackend* backend = WindowBackend::Current())
        backend->WindowOpened(*this);
}

void OS_Window::OS_Close()
{
    CloseMenu();
    fCapture = nullptr;
    if (!fOpen)
        return;
    fOpen = false;
    if (WindowBackend* backend = WindowBackend::Current())
        backend->WindowClosed(*this);
}

void OS_Window::OS_CloseRequested()
{
    OS_Close();
}

bool OS_Window::IsUsable(const UI_Node* node) const
{
    return node && node->UI_GetRootNode() == this && node->UI_IsShown() && !node->UI_IsDisabled();
}

void OS_Window::SetFocusNode(UI_Node* node)
{
    if (node && !IsUsable(node))
        return;
    if (fFocus.get() == node)
        return;
    zorcore::RefPtr<UI_Node> previous = fFocus;
    fFocus = node;
    if (previous)
        previous->UI_FocusChanged(false);
    if (node && fFocus.get() == node)
        node->UI_FocusChanged(true);
}

void OS_Window::AdvanceFocus(bool backwards)
{
    std::vector<UI_Node*> nodes;
    for (auto& child : UI_GetChildren())
        CollectFocusable(child.get(), nodes);
    if (nodes.empty())
        return;
    SortInReadingOrder(nodes);
    std::size_t next = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == fFocus.get())
            next = backwards ? (i + nodes.size() - 1) % nodes.size() : (i + 1) % nodes.size();
    if (!fFocus && backwards)
        next = nodes.size() - 1;
    KeepAlive keep(nodes[next]);
    SetFocusNode(nodes[next]);
    if (fFocus.get() == nodes[next])
        nodes[next]->UI_FocusedByKeyboard();
}

void OS_Window::NodeBecameUnavailable(UI_Node* node)
{
    if (fFocus && IsInside(fFocus.get(), node)) {
        zorcore::RefPtr<UI_Node> previous = fFocus;
        fFocus = nullptr;
        previous->UI_FocusChanged(false);
    }
    if (fCapture && IsInside(fCapture.get(), node))
        fCapture = nullptr;
    if (fMenu && IsInside(fMenu.get(), node))
        CloseMenu();
    if (fTipNode && IsInside(fTipNode.get(), node))
        HideTooltip();
}

void OS_Window::Hover(Quillo::FloatPoint point)
{
    UI_Node* hit = UI_HitTest(point);
    UI_Node* owner = nullptr;
    for (UI_Node* n = hit; n && n != this; n = n->UI_GetParent())
        if (!n->UI_GetHelpText().empty()) {
            owner = n;
            break;
        }
    if (owner == fTipNode.get())
        return; // resting on the same node: the tooltip stays where it came up
    HideTooltip();
    if (!owner || owner->UI_IsDisabled())
        return;
    fTipNode = owner;
    fTipPoint = point;
    if (fTipDelayMs == 0) {
        ShowTooltip();
        return;
    }
    if (!fTipTimer)
        fTipTimer = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    const std::uint64_t generation = ++fTipGeneration;
    std::weak_ptr<OS_Window*> alive = fAlive;
    fTipTimer->PostDelayed(
        [alive, generation] {
            if (auto window = alive.lock(); window && (*window)->fTipGeneration == generation)
                (*window)->ShowTooltip();
        },
        fTipDelayMs);
}

void OS_Window::ShowTooltip()
{
    if (!fTipNode || !fOpen || !IsUsable(fTipNode.get()))
        return;
    const Quillo::SupplierInterface* supplier = UI_GetDrawSupplier();
    float width = 200.0f;
    if (supplier) {
        const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(0), u"", Quillo::Theme::kFontSize);
        width = font.GetStringWidth(fTipNode->UI_GetHelpText()) + 2.0f * Quillo::Theme::kTextInset;
    }
    const Quillo::FloatRect bounds = UI_GetBounds();
    width = std::min(width, bounds.width);
    const float height = 20.0f;
    // Below and right of the pointer, kept inside the window.
    float left = std::clamp(fTipPoint.x + 4.0f, 0.0f, std::max(0.0f, bounds.width - width));
    float top = fTipPoint.y + 20.0f;
    if (top + height > bounds.height)
        top = std::max(0.0f, fTipPoint.y - height - 4.0f);
    fTipRect = {left, top, width, height};
    fTipShown = true;
    UI_Invalidate();
}

void OS_Window::HideTooltip()
{
    ++fTipGeneration;
    const bool shown = fTipShown;
    fTipShown = false;
    fTipNode = nullptr;
    if (shown)
        UI_Invalidate();
}

void OS_Window::OpenMenu(UI_Popup* popup)
{
    if (!IsUsable(popup))
        return;
    if (fMenu && fMenu.get() != popup)
        CloseMenu();
    fMenu = popup;
    popup->MenuOpening();
    fMenuPressed = false;
    fMenuApart = false;
    if (WindowBackend* backend = WindowBackend::Current(); backend && fOpen)
        fMenuApart = backend->MenuOpened(*this, *popup);
    // Headless, the window is the whole screen the menu has: placed by the same rule.
    if (!fMenuApart)
        popup->PlaceMenuWithin(UI_GetBounds());
    UI_Invalidate();
}

void OS_Window::CloseMenu()
{
    if (!fMenu)
        return;
    zorcore::RefPtr<UI_Popup> menu = std::move(fMenu);
    fMenu = nullptr;
    fMenuPressed = false;
    fMenuApart = false;
    if (WindowBackend* backend = WindowBackend::Current(); backend && fOpen)
        backend->MenuClosed(*this, *menu);
    menu->SetMenuOffset({0.0f, 0.0f});
    UI_Invalidate();
}

bool OS_Window::DispatchMouseEvent(const MouseEvent& event)
{
    if (event.GetKind() == kMouseEvent_Move && !fCapture && !fMenu)
        Hover(event.GetWindowPoint());
    else if (event.GetKind() == kMouseEvent_Down || event.GetKind() == kMouseEvent_Wheel)
        HideTooltip();
    const Quillo::FloatPoint p = event.GetWindowPoint();
    if (fMenu) {
        // The open menu takes every mouse event. A press inside it arms the release; a
        // release over an entry (after such a press, or at the end of the opening click)
        // chooses it; a press outside closes it.
        zorcore::RefPtr<UI_Popup> menu = fMenu;
        if (event.GetKind() == kMouseEvent_Down) {
            if (menu->GetMenuWindowRect().Contains(p))
                fMenuPressed = true;
            else
                CloseMenu();
            return true;
        }
        if (event.GetKind() == kMouseEvent_Up) {
            fCapture = nullptr;
            const std::int32_t item = menu->GetMenuItemAt(p);
            if (item >= 0) {
                CloseMenu();
                menu->ChooseItem(item);
            } else if (fMenuPressed) {
                CloseMenu();
            }
        }
        return true;
    }

    if (event.GetButton() != 1) {
        // Only a press, only to the nodes that take one; nothing holds the mouse after it.
        if (event.GetKind() != kMouseEvent_Down)
            return false;
        UI_Node* hit = UI_HitTest(p);
        for (UI_Node* n = hit; n; n = n->UI_GetParent()) {
            KeepAlive node(n);
            if (IsUsable(n) && n->UI_DoMiddleClick(event, n->UI_WindowToLocal(p)))
                return true;
        }
        return false;
    }

    switch (event.GetKind()) {
    case kMouseEvent_Down: {
        UI_Node* hit = UI_HitTest(p);
        if (!hit || hit->UI_IsDisabled())
            return false;
        KeepAlive keep(hit);
        for (UI_Node* n = hit; n; n = n->UI_GetParent())
            if (n->UI_AcceptsFocus()) {
                SetFocusNode(n);
                break;
            }
        // A press whose handler ran a modal dialog (a double click that opens one) has lost
        // its release to that dialog: it does not hold on to the mouse afterwards.
        const std::uint32_t modalRuns = WindowSystem::Current().ModalRunsStarted();
        for (UI_Node* n = hit; n; n = n->UI_GetParent()) {
            KeepAlive node(n);
            if (IsUsable(n) && n->UI_DoMouseDown(event, n->UI_WindowToLocal(p))) {
                if (!fMenu && IsUsable(n) && WindowSystem::Current().ModalRunsStarted() == modalRuns)
                    fCapture = n;
                return true;
            }
        }
        return false;
    }
    case kMouseEvent_Move:
        if (fCapture) {
            zorcore::RefPtr<UI_Node> node = fCapture;
            node->UI_DoMouseMoved(event, node->UI_WindowToLocal(p));
            return true;
        }
        return false;
    case kMouseEvent_Up:
        if (fCapture) {
            zorcore::RefPtr<UI_Node> node = fCapture;
            fCapture = nullptr;
            node->UI_DoMouseUp(event, node->UI_WindowToLocal(p));
            return true;
        }
        return false;
    case kMouseEvent_Wheel: {
        UI_Node* hit = UI_HitTest(p);
        if (!hit || hit->UI_IsDisabled())
            return false;
        for (UI_Node* n = hit; n; n = n->UI_GetParent())
            if (n->UI_DoMouseWheel(event, n->UI_WindowToLocal(p)))
                return true;
        return false;
    }
    }
    return false;
}

bool OS_Window::DispatchKeyboardEvent(const KeyboardEvent& event)
{
    if (event.IsKeyDown())
        HideTooltip();
    if (fMenu) {
        // The open menu takes the keyboard: the arrows light an entry, Return or Space chooses
        // it, Escape and Tab close the menu.
        if (!event.IsKeyDown())
            return true;
        zorcore::RefPtr<UI_Popup> menu = fMenu;
        switch (event.GetCode()) {
        case kKeyboardCode_UpArrow: menu->MoveHighlight(-1); break;
        case kKeyboardCode_DownArrow: menu->MoveHighlight(1); break;
        case kKeyboardCode_Home: menu->MoveHighlight(-menu->GetItemCount()); break;
        case kKeyboardCode_End: menu->MoveHighlight(menu->GetItemCount()); break;
        case kKeyboardCode_Enter:
        case kKeyboardCode_Space: {
            const std::int32_t item = menu->GetHighlight();
            CloseMenu();
            menu->ChooseItem(item);
            break;
        }
        case kKeyboardCode_Escape:
        case kKeyboardCode_Tab:
            CloseMenu();
            break;
        default:
            break;
        }
        return true;
    }
    UI_Node* target = IsUsable(fFocus.get()) ? fFocus.get() : this;
    KeepAlive keep(target);
    return UI_DoKeyboardEvent(target, event);
}

bool OS_Window::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    if (node && node != this && UI_Node::UI_DoKeyboardEvent(node, event))
        return true;
    // A key the focused control has no use for goes to the panels around it (the device list
    // window's Insert, Return and Delete).
    for (UI_Node* n = node ? node->UI_GetParent() : nullptr; n && n != this; n = n->UI_GetParent()) {
        KeepAlive keep(n);
        if (!n->UI_IsDisabled() && n->UI_DoKeyPress(event))
            return true;
    }
    if (event.IsKeyDown() && event.GetCode() == kKeyboardCode_Tab) {
        AdvanceFocus((event.GetModifiers() & kModifier_Shift) != 0);
        return true;
    }
    if (event.IsKeyDown() && event.GetCode() == kKeyboardCode_Character &&
        (event.GetModifiers() & (kModifier_Option | kModifier_Command)) == kModifier_Option)
        return DoMnemonic(event.GetCharacter());
    return false;
}

bool OS_Window::DoMnemonic(char16_t letter)
{
    if (letter >= u'A' && letter <= u'Z')
        letter = static_cast<char16_t>(letter - u'A' + u'a');
    std::vector<UI_Node*> nodes;
    for (auto& child : UI_GetChildren())
        CollectShown(child.get(), nodes);
    SortInReadingOrder(nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        UI_Node* node = nodes[i];
        if (node->UI_GetMnemonic() != letter || !IsUsable(node))
            continue;
        KeepAlive keep(node);
        if (node->UI_AcceptsFocus() && node != fFocus.get())
            SetFocusNode(node);
        if (node->UI_DoMnemonic())
            return true;
        if (node->UI_AcceptsFocus())
            return true;
        // A label: the control after it.
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
            if (nodes[j]->UI_AcceptsFocus() && IsUsable(nodes[j])) {
                KeepAlive next(nodes[j]);
                SetFocusNode(nodes[j]);
                if (fFocus.get() == nodes[j])
                    nodes[j]->UI_FocusedByKeyboard();
                return true;
            }
        return true;
    }
    return false;
}

void OS_Window::Draw(Quillo::Context& context)
{
    UI_Node::Draw(context);
    if (fMenu && !fMenuApart)
        fMenu->DrawMenu(context);
    if (GetTooltipNode())
        Quillo::Theme::DrawTooltip(context, fTipRect, fTipNode->UI_GetHelpText());
}

void OS_Window::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::Theme::DrawWindowBackground(context, UI_GetBounds());
}

} // namespace zorui
