#include <zorui/testing/TestDriver.h>

#include <zorui/EventQueue.h>
#include <zorui/OS_SendData.h>
#include <zorui/UI_Button.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/UI_Popup.h>
#include <zorui/UI_TextField.h>

#include <quillo/Render.h>

#include <stdexcept>

namespace zorui {

TestDriver::TestDriver(std::uint32_t idleTimeoutMs)
    : previousTimeout_(EventQueue::IdleTimeout())
{
    EventQueue::SetIdleTimeout(idleTimeoutMs);
}

TestDriver::~TestDriver()
{
    EventQueue::ClearModalScripts();
    EventQueue::SetIdleTimeout(previousTimeout_);
}

void TestDriver::OnNextModal(Script script)
{
    EventQueue::AddModalScript([this, script = std::move(script)](OS_Dialog&) { script(*this); });
}

std::size_t TestDriver::PendingScripts() const
{
    return EventQueue::PendingModalScripts();
}

std::uint32_t TestDriver::IdleTimeouts() const
{
    return EventQueue::IdleTimeouts();
}

OS_Window* TestDriver::Window() const
{
    if (OS_Dialog* front = OS_Dialog::GetFrontModal())
        return front;
    return window_;
}

UI_Node& TestDriver::Find(const std::string& id) const
{
    OS_Window* window = Window();
    if (!window)
        throw std::runtime_error("no window to act on");
    UI_Node* node = window->UI_FindNodeByID(id);
    if (!node)
        throw std::runtime_error("no node '" + id + "' in the window");
    return *node;
}

UI_MultiColumnTree& TestDriver::FindTree(const std::string& id) const
{
    auto* tree = dynamic_cast<UI_MultiColumnTree*>(&Find(id));
    if (!tree)
        throw std::runtime_error("node '" + id + "' is not a tree");
    return *tree;
}

Quillo::FloatPoint TestDriver::CenterOf(const UI_Node& node) const
{
    const Quillo::FloatRect r = node.UI_GetWindowRect();
    return {r.left + r.width / 2.0f, r.top + r.height / 2.0f};
}

void TestDriver::PostMouse(std::uint32_t kind, Quillo::FloatPoint point, ModifierFlags modifiers,
                           std::uint32_t clicks, float wheel, std::uint32_t button)
{
    OS_Window* window = Window();
    if (!window)
        throw std::runtime_error("no window to act on");
    PlatformEvent os{window->GetPlatformWindow(), point, EventQueue::NextSequence()};
    EventQueue::Post(*window,
                     MouseEvent(static_cast<MouseEventKind>(kind), os, modifiers, clicks, wheel, button));
}

void TestDriver::PostKey(std::uint32_t kind, KeyboardCode code, char16_t character, ModifierFlags modifiers)
{
    OS_Window* window = Window();
    if (!window)
        throw std::runtime_error("no window to act on");
    EventQueue::Post(*window,
                     KeyboardEvent(static_cast<KeyboardEventKind>(kind), code, character, modifiers));
}

void TestDriver::Pump()
{
    EventQueue::DispatchAll();
}

void TestDriver::ClickAt(Quillo::FloatPoint point, ModifierFlags modifiers)
{
    PostMouse(kMouseEvent_Down, point, modifiers, 1);
    PostMouse(kMouseEvent_Up, point, modifiers, 1);
    Pump();
}

void TestDriver::DoubleClickAt(Quillo::FloatPoint point, ModifierFlags modifiers)
{
    PostMouse(kMouseEvent_Down, point, modifiers, 1);
    PostMouse(kMouseEvent_Up, point, modifiers, 1);
    PostMouse(kMouseEvent_Down, point, modifiers, 2);
    PostMouse(kMouseEvent_Up, point, modifiers, 2);
    Pump();
}

void TestDriver::ClickInWindow(OS_Window& window, Quillo::FloatPoint point)
{
    for (MouseEventKind kind : {kMouseEvent_Down, kMouseEvent_Up}) {
        PlatformEvent os{window.GetPlatformWindow(), point, EventQueue::NextSequence()};
        EventQueue::Post(window, MouseEvent(kind, os));
    }
    Pump();
}

void TestDriver::WheelAt(Quillo::FloatPoint point, float rows)
{
    PostMouse(kMouseEvent_Wheel, point, kModifier_None, 0, rows);
    Pump();
}

void TestDriver::Click(const std::string& id, ModifierFlags modifiers)
{
    ClickAt(CenterOf(Find(id)), modifiers);
}

void TestDriver::TypeKeys(const zorcore::UString& text)
{
    for (char16_t c : text) {
        const KeyboardCode code = c == u' ' ? kKeyboardCode_Space : kKeyboardCode_Character;
        PostKey(kKeyboardEvent_KeyDown, code, c, kModifier_None);
        PostKey(kKeyboardEvent_KeyUp, code, c, kModifier_None);
    }
    Pump();
}

void TestDriver::TypeText(const std::string& id, const zorcore::UString& text)
{
    Click(id);
    if (dynamic_cast<UI_TextField*>(&Find(id)))
        PressKey(kKeyboardCode_End);
    TypeKeys(text);
}

void TestDriver::ReplaceText(const std::string& id, const zorcore::UString& text)
{
    if (dynamic_cast<UI_TextField*>(&Find(id))) {
        Click(id);
        PressShortcut(u'a');
        if (text.empty())
            PressKey(kKeyboardCode_Backspace);
        else
            TypeKeys(text);
        return;
    }
    const Quillo::FloatRect r = Find(id).UI_GetWindowRect();
    ClickAt({r.Right() - 4.0f, r.top + r.height / 2.0f});
    if (!text.empty())
        TypeText(id, text);
}

void TestDriver::PressKey(KeyboardCode code, ModifierFlags modifiers)
{
    const char16_t c = code == kKeyboardCode_Space ? u' ' : 0;
    PostKey(kKeyboardEvent_KeyDown, code, c, modifiers);
    PostKey(kKeyboardEvent_KeyUp, code, c, modifiers);
    Pump();
}

void TestDriver::DragMouse(Quillo::FloatPoint from, Quillo::FloatPoint to)
{
    PostMouse(kMouseEvent_Down, from, kModifier_None, 1);
    PostMouse(kMouseEvent_Move, to, kModifier_None, 1);
    PostMouse(kMouseEvent_Up, to, kModifier_None, 1);
    Pump();
}

void TestDriver::HoverAt(Quillo::FloatPoint point)
{
    PostMouse(kMouseEvent_Move, point, kModifier_None, 0);
    Pump();
}

void TestDriver::MiddleClickAt(Quillo::FloatPoint point)
{
    PostMouse(kMouseEvent_Down, point, kModifier_None, 1, 0.0f, 2);
    Pump();
}

void TestDriver::PressShortcut(char16_t letter, ModifierFlags modifiers)
{
    PostKey(kKeyboardEvent_KeyDown, kKeyboardCode_Character, letter, modifiers);
    PostKey(kKeyboardEvent_KeyUp, kKeyboardCode_Character, letter, modifiers);
    Pump();
}

void TestDriver::ChoosePopupItem(const std::string& popupID, std::int32_t index)
{
    auto* popup = dynamic_cast<UI_Popup*>(&Find(popupID));
    if (!popup)
        throw std::runtime_error("node '" + popupID + "' is not a popup");
    Click(popupID);
    // Where the entry is while the menu is open; a closed menu (a disabled popup) leaves the
    // click to whatever lies there.
    const Quillo::FloatRect menu = popup->GetMenuWindowRect();
    ClickAt({menu.left + 10.0f, menu.top + UI_Popup::kMenuItemHeight * (static_cast<float>(index) + 0.5f)});
}

Quillo::FloatPoint TestDriver::RowCenter(const std::string& treeID, std::size_t displayIndex)
{
    UI_MultiColumnTree& tree = FindTree(treeID);
    const auto& rows = tree.GetDisplayedRows();
    if (displayIndex >= rows.size())
        throw std::runtime_error("tree '" + treeID + "' has no row " + std::to_string(displayIndex));
    const UI_MultiColumnTreeRow* row = rows[displayIndex].get();
    const Quillo::FloatPoint middle = CenterOf(tree);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const Quillo::FloatRect r = tree.GetRowRect(row);
        const float top = tree.GetHeaderHeight();
        const float bottom = tree.UI_GetBounds().height;
        if (r.top >= top && r.Bottom() <= bottom)
            return tree.UI_LocalToWindow({std::min(20.0f, r.width / 2.0f), r.top + r.height / 2.0f});
        if (bottom - top < r.height)
            break;
        WheelAt(middle, r.top < top ? -1.0f : 1.0f);
    }
    throw std::runtime_error("row " + std::to_string(displayIndex) + " of '" + treeID + "' cannot be shown");
}

void TestDriver::SelectRow(const std::string& treeID, std::size_t displayIndex, ModifierFlags modifiers)
{
    ClickAt(RowCenter(treeID, displayIndex), modifiers);
}

void TestDriver::DoubleClickRow(const std::string& treeID, std::size_t displayIndex)
{
    DoubleClickAt(RowCenter(treeID, displayIndex));
}

Quillo::FloatPoint TestDriver::EmptySpaceBelowRows(const std::string& treeID) const
{
    UI_MultiColumnTree& tree = FindTree(treeID);
    const auto& rows = tree.GetDisplayedRows();
    float y = tree.GetHeaderHeight();
    if (!rows.empty())
        y = tree.GetRowRect(rows.back().get()).Bottom();
    y += 4.0f;
    if (y >= tree.UI_GetBounds().height)
        throw std::runtime_error("tree '" + treeID + "' has no empty space below its rows");
    return tree.UI_LocalToWindow({tree.UI_GetBounds().width / 2.0f, y});
}

void TestDriver::DragRowTo(const std::string& fromTreeID, std::size_t fromIndex, Quillo::FloatPoint target)
{
    const Quillo::FloatPoint start = RowCenter(fromTreeID, fromIndex);
    PostMouse(kMouseEvent_Down, start, kModifier_None, 1);
    // Far enough to start a drag while still over the pressed row, then on to the target in
    // a few steps, as a hand would.
    PostMouse(kMouseEvent_Move, {start.x + UI_MultiColumnTree::kDragThreshold + 2.0f, start.y}, kModifier_None, 1);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        PostMouse(kMouseEvent_Move, {start.x + (target.x - start.x) * t, start.y + (target.y - start.y) * t},
                  kModifier_None, 1);
    }
    PostMouse(kMouseEvent_Move, target, kModifier_None, 1);
    PostMouse(kMouseEvent_Up, target, kModifier_None, 1);
    Pump();
}

void TestDriver::DragRow(const std::string& fromTreeID, std::size_t fromIndex, const std::string& toTreeID,
                         std::int64_t toIndex)
{
    const Quillo::FloatPoint target = toIndex < 0 ? EmptySpaceBelowRows(toTreeID)
                                                  : RowCenter(toTreeID, static_cast<std::size_t>(toIndex));
    DragRowTo(fromTreeID, fromIndex, target);
}

std::uint32_t TestDriver::DragExternalData(const zorcore::UString& type, const zorcore::UString& text,
                                           const std::string& toTreeID, std::int64_t toIndex,
                                           std::uint32_t allowedEffects)
{
    const Quillo::FloatPoint target = toIndex < 0 ? EmptySpaceBelowRows(toTreeID)
                                                  : RowCenter(toTreeID, static_cast<std::size_t>(toIndex));
    OS_Window* window = Window();
    const Quillo::FloatRect bounds = window->UI_GetBounds();
    // The pointer comes in from the window's edge.
    PostMouse(kMouseEvent_Move, {bounds.width - 1.0f, target.y}, kModifier_None, 0);
    PostMouse(kMouseEvent_Move, {(bounds.width + target.x) / 2.0f, target.y}, kModifier_None, 0);
    PostMouse(kMouseEvent_Move, target, kModifier_None, 0);
    PostMouse(kMouseEvent_Up, target, kModifier_None, 0);
    OS_SendData data(nullptr);
    data.PutAsString(type, text);
    std::uint32_t effect = kDropEffect_None;
    data.DoDragAndDrop(allowedEffects, &effect);
    Pump();
    return effect;
}

void TestDriver::PressOK()
{
    auto* dialog = dynamic_cast<UI_Dialog*>(Window());
    if (!dialog || !dialog->GetOKButton())
        throw std::runtime_error("the window has no OK button");
    ClickAt(CenterOf(*dialog->GetOKButton()));
}

void TestDriver::PressCancel()
{
    auto* dialog = dynamic_cast<UI_Dialog*>(Window());
    if (!dialog || !dialog->GetCancelButton())
        throw std::runtime_error("the window has no Cancel button");
    ClickAt(CenterOf(*dialog->GetCancelButton()));
}

bool TestDriver::RenderToPNG(const std::string& path) const
{
    OS_Window* window = Window();
    if (!window)
        return false;
    const Quillo::FloatRect b = window->UI_GetBounds();
    return Quillo::RenderToPNG(*window, static_cast<int>(b.width), static_cast<int>(b.height), path,
                               window->UI_GetDrawSupplier());
}

} // namespace zorui
