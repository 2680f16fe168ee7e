#include <zorui/OS_SendData.h>

#include <zorui/OS_Dialog.h>
#include <zorui/OS_Window.h>

#include "KeepAlive.h"
#include "WindowSystem.h"

#include <zorcore/Executor.h>

#include <chrono>
#include <map>
#include <mutex>

namespace zorui {

namespace {
std::mutex gTypesMutex;
std::map<zorcore::UString, std::uint32_t>& Types()
{
    static auto* types = new std::map<zorcore::UString, std::uint32_t>;
    return *types;
}

// The node that would take a drop at a window point: the deepest shown, enabled node there
// that takes drops, in an open window with a bound drop target that no modal run blocks.
UI_Node* FindDropTarget(OS_Window* window, Quillo::FloatPoint point)
{
    if (!window || !window->OS_IsOpen() || !window->IsDropTargetBound())
        return nullptr;
    OS_Dialog* front = OS_Dialog::GetFrontModal();
    if (front && front != window)
        return nullptr;
    for (UI_Node* n = window->UI_HitTest(point); n; n = n->UI_GetParent())
        if (n->UI_AcceptsDrops())
            return n->UI_IsDisabled() ? nullptr : n;
    return nullptr;
}
} // namespace

std::uint32_t RegisterCustomDataType(const zorcore::UString& typeName)
{
    std::lock_guard<std::mutex> lock(gTypesMutex);
    auto& types = Types();
    auto it = types.find(typeName);
    if (it != types.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(1000 + types.size());
    types.emplace(typeName, id);
    return id;
}

std::uint32_t GetCustomDataType(const zorcore::UString& typeName)
{
    std::lock_guard<std::mutex> lock(gTypesMutex);
    auto it = Types().find(typeName);
    return it == Types().end() ? 0 : it->second;
}

OS_SendData::OS_SendData(const PlatformEvent* osEvent)
    : origin_(osEvent ? *osEvent : PlatformEvent{}), hasOrigin_(osEvent != nullptr)
{
}

OS_SendData::~OS_SendData() = default;

void OS_SendData::PutAsString(const zorcore::UString& type, const zorcore::UString& text)
{
    std::vector<OS_ReceivedData::Item> items = data_.GetItems();
    bool replaced = false;
    for (auto& item : items)
        if (item.first == type) {
            item.second = text;
            replaced = true;
        }
    if (!replaced)
        items.emplace_back(type, text);
    data_ = OS_ReceivedData(std::move(items));
}

bool OS_SendData::DoDragAndDrop(std::uint32_t allowedEffects, std::uint32_t* effect)
{
    if (effect)
        *effect = kDropEffect_None;
    if (running_ || allowedEffects == kDropEffect_None)
        return false;
    running_ = true;
    WindowSystem& system = WindowSystem::Current();
    system.EnterDrag();
    struct LeaveDrag {
        WindowSystem& system;
        ~LeaveDrag() { system.LeaveDrag(); }
    } leave{system};
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();

    zorcore::RefPtr<UI_Node> target;
    bool accepted = false;
    std::uint32_t lastEffect = kDropEffect_None;
    bool dropped = false;
    std::uint32_t droppedEffect = kDropEffect_None;

    auto ask = [&](UI_Node* node, DropAction action, Quillo::FloatPoint windowPoint) {
        std::uint32_t answer = kDropEffect_None;
        const bool ok = node->UI_DoDragAction(action, &data_, node->UI_WindowToLocal(windowPoint), &answer);
        answer &= allowedEffects;
        return std::make_pair(ok, answer);
    };
    auto moveTo = [&](OS_Window* window, Quillo::FloatPoint p) {
        zorcore::RefPtr<UI_Node> under(FindDropTarget(window, p));
        if (under != target) {
            if (target)
                ask(target.get(), kDropAction_Leave, target->UI_LocalToWindow({-1.0f, -1.0f}));
            target = under;
            accepted = false;
            lastEffect = kDropEffect_None;
            if (!target)
                return;
            auto [ok, answer] = ask(target.get(), kDropAction_Enter, p);
            accepted = ok;
            lastEffect = answer;
        } else if (target) {
            auto [ok, answer] = ask(target.get(), kDropAction_Move, p);
            accepted = ok;
            lastEffect = answer;
        }
    };

    auto idleSince = std::chrono::steady_clock::now();
    bool running = true;
    while (running) {
        WindowSystem::QueuedEvent queued{nullptr, KeyboardEvent(kKeyboardEvent_KeyUp, kKeyboardCode_None)};
        if (!system.Take(queued)) {
            // Timers tick on, but only input keeps a drag from giving up.
            system.WaitForInput(loop, [] { return false; });
            if (system.IdleTimeout() && std::chrono::steady_clock::now() - idleSince >
                                            std::chrono::milliseconds(system.IdleTimeout())) {
                system.CountIdleTimeout();
                break; // nobody is moving the mouse: give up as if Escape was pressed
            }
            continue;
        }
        idleSince = std::chrono::steady_clock::now();
        if (const auto* key = std::get_if<KeyboardEvent>(&queued.event)) {
            if (key->IsKeyDown() && key->GetCode() == kKeyboardCode_Escape)
                running = false;
            continue;
        }
        const MouseEvent& mouse = std::get<MouseEvent>(queued.event);
        OS_Window* window = OS_Window::FromPlatformWindow(queued.window);
        switch (mouse.GetKind()) {
        case kMouseEvent_Move:
            moveTo(window, mouse.GetWindowPoint());
            break;
        case kMouseEvent_Up: {
            moveTo(window, mouse.GetWindowPoint());
            if (target && accepted && lastEffect != kDropEffect_None) {
                auto [ok, answer] = ask(target.get(), kDropAction_Drop, mouse.GetWindowPoint());
                (void)ok;
                dropped = true;
                droppedEffect = answer != kDropEffect_None ? answer : lastEffect;
            } else if (target) {
                ask(target.get(), kDropAction_Leave, mouse.GetWindowPoint());
            }
            target = nullptr;
            // The release also ends the press that started the drag.
            system.PostFront(hasOrigin_ ? origin_.window : queued.window, queued.event);
            running = false;
            break;
        }
        default:
            break;
        }
    }
    if (target)
        ask(target.get(), kDropAction_Leave, target->UI_LocalToWindow({-1.0f, -1.0f}));
    running_ = false;
    if (effect)
        *effect = dropped ? droppedEffect : kDropEffect_None;
    return dropped;
}

} // namespace zorui
