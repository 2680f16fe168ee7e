/*
 * Routes mouse and keyboard input into a window's node tree and keeps the state that spans nodes:
 * focus, mouse capture, the open menu and the tooltip. A mouse event goes to an open menu first,
 * then to the capturing node or the node under the pointer and its ancestors; a key goes to the
 * menu, or else to the focused node, its ancestors, and last to Tab and mnemonic handling.
 * Handlers may change the tree or the focus, so the code checks its state again after calling
 * them. The backend is optional: without one the same state is kept and the menu is drawn in the
 * window. Window handles live in locked tables, so a pointer can be checked without being read.
 */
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
// Guards both handle tables, the live windows' and the foreign ones'; hold it for each access to
// either.
std::mutex gHandlesMutex;
std::set<const PlatformWindow*>& LiveHandles()
{
    // Allocated once and never freed, so a window destroyed late in process exit can still erase
    // its handle.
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

// Climbs the parent links from node. A node counts as inside itself, and a null node is inside
// nothing.
bool IsInside(const UI_Node* node, const UI_Node* ancestor)
{
    for (const UI_Node* n = node; n; n = n->UI_GetParent())
        if (n == ancestor)
            return true;
    return false;
}

// Walks depth first, a parent before its children. A hidden or disabled node cuts off its whole
// subtree, so testing each node's own disabled flag is enough below the starting point.
void CollectFocusable(UI_Node* node, std::vector<UI_Node*>& out)
{
    if (!node->UI_IsVisible() || node->UI_IsDisabledSelf())
        return;
    if (node->UI_AcceptsFocus())
        out.push_back(node);
    for (auto& child : node->UI_GetChildren())
        CollectFocusable(child.get(), out);
}

// The same walk without the focus test, because a label that takes no focus can still carry a
// mnemonic.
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
        // Tops are put into fixed bands: 4 gives floor(8 / 8) = 1 and 11 gives floor(15 / 8) = 1,
        // so they share a row, while 12 gives 2. Comparing the distance between two tops instead
        // would not be transitive, and the sort needs a consistent order.
        const float rowA = std::floor((ra.top + kRow / 2.0f) / kRow);
        const float rowB = std::floor((rb.top + kRow / 2.0f) / kRow);
        if (rowA != rowB)
            return rowA < rowB;
        return ra.left < rb.left;
    });
}
} // namespace

OS_Window::OS_Window(const zorcore::UString& title, HWND parent)
    : title_(title), parent_(parent), platformWindow_(new PlatformWindow{this}),
      alive_(std::make_shared<OS_Window*>(this))
{
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    LiveHandles().insert(platformWindow_);
}

OS_Window::~OS_Window()
{
    // Goes first: a tooltip task that runs from here on finds its weak link expired and leaves the
    // window alone.
    alive_.reset();
    if (tipTimer_) {
        tipTimer_->Close();
        tipTimer_->DiscardQueued();
    }
    // Covers a window destroyed without OS_Close. OS_Close clears open_, so the backend is not
    // told twice.
    if (open_)
        if (WindowBackend* backend = WindowBackend::Current())
            backend->WindowClosed(*this);
    {
        // The handle leaves the table before it is deleted; otherwise a lookup on another thread
        // could find it and read freed memory.
        std::lock_guard<std::mutex> lock(gHandlesMutex);
        LiveHandles().erase(platformWindow_);
    }
    delete platformWindow_;
}

// Compares the pointer with the table before reading through it, so a stale pointer gives null.
// Handles from ForeignX11Window are not in this table and give null as well. The lock covers the
// lookup only and does not keep the returned window alive.
OS_Window* OS_Window::FromPlatformWindow(const PlatformWindow* handle)
{
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    if (!handle || !LiveHandles().count(handle))
        return nullptr;
    return handle->owner;
}

// Returns the one handle for xid, or null with the cause in whyNot if that is given. A non-empty
// reason is what counts as refusal; without a backend, each id but 0 is accepted.
PlatformWindow* ForeignX11Window(std::uint32_t xid, std::string* whyNot)
{
    std::string reason;
    if (xid == 0) {
        reason = "0 is no X11 window id";
    } else if (WindowBackend* backend = WindowBackend::Current()) {
        // A refusal that came without a text gets one here, since an empty reason would pass as
        // success below.
        if (!backend->CheckForeignWindow(xid, reason) && reason.empty())
            reason = "X11 window " + std::to_string(xid) + " was refused by the window system";
    }
    if (!reason.empty()) {
        if (whyNot)
            *whyNot = reason;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    // For a new id the lookup inserts a null entry, which is filled next; a known id gives the
    // same pointer as before.
    PlatformWindow*& handle = ForeignHandles()[xid];
    if (!handle)
        handle = new PlatformWindow{nullptr, xid};
    return handle;
}

// Returns 0 for null, for our own windows and for unknown pointers. That cannot be mistaken for a
// foreign id, because ForeignX11Window refuses 0.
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
    if (open_)
        return;
    // Set before the focus handlers and the backend run, so a nested OS_Open returns at once.
    open_ = true;
    // The keyboard starts at the first control that is not a button (Return there would press
    // that button rather than the default one), so that a window is usable without the mouse.
    if (!focus_) {
        std::vector<UI_Node*> nodes;
        for (auto& child : UI_GetChildren())
            CollectFocusable(child.get(), nodes);
        SortInReadingOrder(nodes);
        for (UI_Node* node : nodes)
            if (!dynamic_cast<UI_Button*>(node) && IsUsable(node)) {
                KeepAlive keep(node);
                SetFocusNode(node);
                // The focus handlers may have moved the focus on; then this node must not act as
                // if it had it.
                if (focus_.get() == node)
                    node->UI_FocusedByKeyboard();
                // Stops after the first candidate even if it did not keep the focus: the handlers
                // may have changed the tree, and the other collected pointers are not read again.
                break;
            }
    }
    if (WindowBackend* backend = WindowBackend::Current())
        backend->WindowOpened(*this);
}

void OS_Window::OS_Close()
{
    // Comes before open_ is cleared, since CloseMenu tells the backend only while the window is
    // open.
    CloseMenu();
    capture_ = nullptr;
    if (!open_)
        return;
    open_ = false;
    if (WindowBackend* backend = WindowBackend::Current())
        backend->WindowClosed(*this);
}

void OS_Window::OS_CloseRequested()
{
    OS_Close();
}

// Accepts null, so callers can pass focus_.get() unchecked. The root test turns away a node that
// has left this window's tree.
bool OS_Window::IsUsable(const UI_Node* node) const
{
    return node && node->UI_GetRootNode() == this && node->UI_IsShown() && !node->UI_IsDisabled();
}

// Moves the focus and tells both nodes, the old one first. Null clears the focus; a node that is
// not usable is ignored and the old focus stays.
void OS_Window::SetFocusNode(UI_Node* node)
{
    if (node && !IsUsable(node))
        return;
    if (focus_.get() == node)
        return;
    // Keeps the old node alive for its handler once focus_ no longer refers to it.
    zorcore::RefPtr<UI_Node> previous = focus_;
    focus_ = node;
    if (previous)
        previous->UI_FocusChanged(false);
    // The old node's handler may have moved the focus again; then the new node is not told that it
    // gained it.
    if (node && focus_.get() == node)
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
    // Wraps at both ends: with 3 nodes, forwards from 2 gives 3 % 3 = 0 and backwards from 0 gives
    // (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index from going below zero.
    // If the focused node is not in the list, next stays 0.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == focus_.get())
            next = backwards ? (i + nodes.size() - 1) % nodes.size() : (i + 1) % nodes.size();
    // With no focus, going backwards starts at the last node, as going forwards starts at the
    // first.
    if (!focus_ && backwards)
        next = nodes.size() - 1;
    KeepAlive keep(nodes[next]);
    SetFocusNode(nodes[next]);
    if (focus_.get() == nodes[next])
        nodes[next]->UI_FocusedByKeyboard();
}

// Drops each reference the window holds to node or to a node below it. The focus is cleared and
// not passed on to another node.
void OS_Window::NodeBecameUnavailable(UI_Node* node)
{
    if (focus_ && IsInside(focus_.get(), node)) {
        zorcore::RefPtr<UI_Node> previous = focus_;
        // Cleared before the handler runs, so the handler already finds the window without a
        // focus.
        focus_ = nullptr;
        previous->UI_FocusChanged(false);
    }
    if (capture_ && IsInside(capture_.get(), node))
        capture_ = nullptr;
    if (menu_ && IsInside(menu_.get(), node))
        CloseMenu();
    if (tipNode_ && IsInside(tipNode_.get(), node))
        HideTooltip();
}

// Picks the nearest node, from the one hit upwards, that has a help text; the window's own text is
// not considered. Moving to another such node, or to none, hides the old tooltip first.
void OS_Window::Hover(Quillo::FloatPoint point)
{
    UI_Node* hit = UI_HitTest(point);
    UI_Node* owner = nullptr;
    for (UI_Node* n = hit; n && n != this; n = n->UI_GetParent())
        if (!n->UI_GetHelpText().empty()) {
            owner = n;
            break;
        }
    if (owner == tipNode_.get())
        return; // resting on the same node: the tooltip stays where it came up
    HideTooltip();
    if (!owner || owner->UI_IsDisabled())
        return;
    tipNode_ = owner;
    tipPoint_ = point;
    if (tipDelayMs_ == 0) {
        ShowTooltip();
        return;
    }
    if (!tipTimer_)
        tipTimer_ = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    // Outdates tasks posted earlier without having to cancel them: a task posted with 5 finds 6
    // after a HideTooltip and does nothing. The weak link covers a window destroyed in the
    // meantime.
    const std::uint64_t generation = ++tipGeneration_;
    std::weak_ptr<OS_Window*> alive = alive_;
    tipTimer_->PostDelayed(
        [alive, generation] {
            if (auto window = alive.lock(); window && (*window)->tipGeneration_ == generation)
                (*window)->ShowTooltip();
        },
        tipDelayMs_);
}

// Checks everything again, because with a delay the window may have closed or the node become
// unusable since Hover chose it.
void OS_Window::ShowTooltip()
{
    if (!tipNode_ || !open_ || !IsUsable(tipNode_.get()))
        return;
    const Quillo::SupplierInterface* supplier = UI_GetDrawSupplier();
    // Used when there is no supplier to measure the text with.
    float width = 200.0f;
    if (supplier) {
        const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(0), u"", Quillo::Theme::kFontSize);
        width = font.GetStringWidth(tipNode_->UI_GetHelpText()) + 2.0f * Quillo::Theme::kTextInset;
    }
    const Quillo::FloatRect bounds = UI_GetBounds();
    width = std::min(width, bounds.width);
    const float height = 20.0f;
    // Below and right of the pointer, kept inside the window.
    float left = std::clamp(tipPoint_.x + 4.0f, 0.0f, std::max(0.0f, bounds.width - width));
    float top = tipPoint_.y + 20.0f;
    // No room below: in a window 100 high with the pointer at y 70, top would be 90 and the bottom
    // edge 110, so top becomes 70 - 20 - 4 = 46 and the tooltip ends 4 above the pointer.
    if (top + height > bounds.height)
        top = std::max(0.0f, tipPoint_.y - height - 4.0f);
    tipRect_ = {left, top, width, height};
    tipShown_ = true;
    UI_Invalidate();
}

void OS_Window::HideTooltip()
{
    // Also drops a tooltip that is still waiting for its delay.
    ++tipGeneration_;
    const bool shown = tipShown_;
    tipShown_ = false;
    tipNode_ = nullptr;
    if (shown)
        UI_Invalidate();
}

void OS_Window::OpenMenu(UI_Popup* popup)
{
    if (!IsUsable(popup))
        return;
    // There is one menu at a time; a different one is closed in full, backend included, before the
    // new one takes its place.
    if (menu_ && menu_.get() != popup)
        CloseMenu();
    menu_ = popup;
    popup->MenuOpening();
    // The click that opens the menu does not count as a press in it, so its release away from the
    // entries leaves the menu open.
    menuPressed_ = false;
    menuApart_ = false;
    // True means the backend shows the menu apart from the window; then it is neither placed here
    // nor painted by Draw.
    if (WindowBackend* backend = WindowBackend::Current(); backend && open_)
        menuApart_ = backend->MenuOpened(*this, *popup);
    // Headless, the window is the whole screen the menu has: placed by the same rule.
    if (!menuApart_)
        popup->PlaceMenuWithin(UI_GetBounds());
    UI_Invalidate();
}

void OS_Window::CloseMenu()
{
    if (!menu_)
        return;
    // Taken out of menu_ before any call goes out, so a nested CloseMenu returns at once, while
    // the local reference keeps the popup alive to the end.
    zorcore::RefPtr<UI_Popup> menu = std::move(menu_);
    menu_ = nullptr;
    menuPressed_ = false;
    menuApart_ = false;
    if (WindowBackend* backend = WindowBackend::Current(); backend && open_)
        backend->MenuClosed(*this, *menu);
    // Takes back any offset that placing the menu has set, so the next opening starts from zero.
    menu->SetMenuOffset({0.0f, 0.0f});
    UI_Invalidate();
}

// Returns whether the event was used. The tooltip is handled first, then an open menu, then
// buttons other than 1, then the ordinary events.
bool OS_Window::DispatchMouseEvent(const MouseEvent& event)
{
    if (event.GetKind() == kMouseEvent_Move && !capture_ && !menu_)
        Hover(event.GetWindowPoint());
    else if (event.GetKind() == kMouseEvent_Down || event.GetKind() == kMouseEvent_Wheel)
        HideTooltip();
    const Quillo::FloatPoint p = event.GetWindowPoint();
    if (menu_) {
        // The open menu takes every mouse event. A press inside it arms the release; a
        // release over an entry (after such a press, or at the end of the opening click)
        // chooses it; a press outside closes it.
        zorcore::RefPtr<UI_Popup> menu = menu_;
        if (event.GetKind() == kMouseEvent_Down) {
            if (menu->GetMenuWindowRect().Contains(p))
                menuPressed_ = true;
            else
                CloseMenu();
            return true;
        }
        if (event.GetKind() == kMouseEvent_Up) {
            // The menu consumes this release, so a capture left standing would go on receiving
            // moves without ever getting its own release.
            capture_ = nullptr;
            const std::int32_t item = menu->GetMenuItemAt(p);
            if (item >= 0) {
                // Closed before the choice is made, so handlers of the choice find no menu open
                // and may open another.
                CloseMenu();
                menu->ChooseItem(item);
            } else if (menuPressed_) {
                CloseMenu();
            }
        }
        return true;
    }

    // Each button other than 1 ends here, and its press is offered as a middle click. Moves and
    // wheel turns reach the switch below only if they report button 1 too.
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
        // The focus goes to the nearest node upwards that accepts it, before the press is
        // delivered, so the handler runs with the focus already moved.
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
                // A handler may also have opened a menu, which takes the release, or made its own
                // node unusable; neither case may leave a capture behind. The press counts as used
                // all the same.
                if (!menu_ && IsUsable(n) && WindowSystem::Current().ModalRunsStarted() == modalRuns)
                    capture_ = n;
                return true;
            }
        }
        return false;
    }
    case kMouseEvent_Move:
        if (capture_) {
            // Moves go to the capturing node even outside its bounds, which is how a button
            // notices that the pointer has left it.
            zorcore::RefPtr<UI_Node> node = capture_;
            node->UI_DoMouseMoved(event, node->UI_WindowToLocal(p));
            return true;
        }
        return false;
    case kMouseEvent_Up:
        if (capture_) {
            zorcore::RefPtr<UI_Node> node = capture_;
            // Released before the handler runs: a modal dialog started from it would otherwise
            // find the mouse still captured here.
            capture_ = nullptr;
            node->UI_DoMouseUp(event, node->UI_WindowToLocal(p));
            return true;
        }
        return false;
    case kMouseEvent_Wheel: {
        UI_Node* hit = UI_HitTest(p);
        if (!hit || hit->UI_IsDisabled())
            return false;
        // Offered to each ancestor in turn until one uses it; neither focus nor capture changes.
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
    if (menu_) {
        // The open menu takes the keyboard: the arrows light an entry, Return or Space chooses
        // it, Escape and Tab close the menu.
        if (!event.IsKeyDown())
            return true;
        zorcore::RefPtr<UI_Popup> menu = menu_;
        switch (event.GetCode()) {
        case kKeyboardCode_UpArrow: menu->MoveHighlight(-1); break;
        case kKeyboardCode_DownArrow: menu->MoveHighlight(1); break;
        case kKeyboardCode_Home: menu->MoveHighlight(-menu->GetItemCount()); break;
        case kKeyboardCode_End: menu->MoveHighlight(menu->GetItemCount()); break;
        case kKeyboardCode_Enter:
        case kKeyboardCode_Space: {
            // Read before the menu closes and chosen after, in the same order as with the mouse.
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
    // Without a usable focus the window itself is the target, so Tab and mnemonics still work.
    UI_Node* target = IsUsable(focus_.get()) ? focus_.get() : this;
    KeepAlive keep(target);
    return UI_DoKeyboardEvent(target, event);
}

// Offers the key to the node, then to its ancestors below the window, and only then treats it as
// Tab or a mnemonic. UI_Dialog relies on the false result to handle Enter and Escape itself.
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
    // Option must be down and Command up; Shift does not matter.
    if (event.IsKeyDown() && event.GetCode() == kKeyboardCode_Character &&
        (event.GetModifiers() & (kModifier_Option | kModifier_Command)) == kModifier_Option)
        return DoMnemonic(event.GetCharacter());
    return false;
}

// Finds the first usable node in reading order with this letter and lets it act or take the focus.
// Only A to Z are folded, and a node's mnemonic is compared as it stands, so it has to be lower
// case.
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
        if (node->UI_AcceptsFocus() && node != focus_.get())
            SetFocusNode(node);
        // Some controls act at once, as a checkbox does; one that declines but accepts focus has
        // already been given it above.
        if (node->UI_DoMnemonic())
            return true;
        if (node->UI_AcceptsFocus())
            return true;
        // A label: the control after it.
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
            if (nodes[j]->UI_AcceptsFocus() && IsUsable(nodes[j])) {
                KeepAlive next(nodes[j]);
                SetFocusNode(nodes[j]);
                if (focus_.get() == nodes[j])
                    nodes[j]->UI_FocusedByKeyboard();
                return true;
            }
        // The letter was matched, so the key is used up even if no control follows the label.
        return true;
    }
    return false;
}

void OS_Window::Draw(Quillo::Context& context)
{
    UI_Node::Draw(context);
    // Painted after the whole tree so that the menu lies over the nodes, and the tooltip in turn
    // over the menu.
    if (menu_ && !menuApart_)
        menu_->DrawMenu(context);
    if (GetTooltipNode())
        Quillo::Theme::DrawTooltip(context, tipRect_, tipNode_->UI_GetHelpText());
}

void OS_Window::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::Theme::DrawWindowBackground(context, UI_GetBounds());
}

} // namespace zorui
