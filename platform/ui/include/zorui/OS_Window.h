#pragma once

#include <zorui/Export.h>
#include <zorui/PlatformWindow.h>
#include <zorui/UI_Node.h>

#include <zorcore/UString.h>

#include <cstdint>
#include <memory>

namespace zorcore {
class Executor;
}

namespace zorui {

class UI_Popup;

// A top-level window: the root of a node tree. Its rectangle places it on the screen; its
// children use window coordinates. The window routes the events the window system delivers to
// it: mouse events by hit-testing its nodes, keyboard events through its focus.
class ZORUI_API OS_Window : public UI_Node {
public:
    explicit OS_Window(const zorcore::UString& title = {}, HWND parent = nullptr);
    ~OS_Window() override;

    // The native handle; valid for the window's lifetime.
    PlatformWindow* GetPlatformWindow() const { return platformWindow_; }
    // The live window behind a handle, or null.
    static OS_Window* FromPlatformWindow(const PlatformWindow* handle);

    const zorcore::UString& GetTitle() const { return title_; }
    void SetTitle(const zorcore::UString& title) { title_ = title; }
    HWND GetParentWindow() const { return parent_; }
    // The size below which the user cannot make the window (0 x 0: the window system's
    // default; dialogs that cannot grow keep their size anyway).
    void SetMinimumSize(float width, float height)
    {
        minWidth_ = width;
        minHeight_ = height;
    }
    float GetMinimumWidth() const { return minWidth_; }
    float GetMinimumHeight() const { return minHeight_; }

    // A closed window gets no events. With a window backend, opening puts the window on the
    // screen and closing takes it away.
    void OS_Open();
    void OS_Close();
    bool OS_IsOpen() const { return open_; }
    // The user asked to close the window (its title bar's close box). The default closes it;
    // dialogs cancel.
    virtual void OS_CloseRequested();

    void SetFocusNode(UI_Node* node);
    // The node with the keyboard focus, null when none.
    UI_Node* GetFocusNode() const { return focus_.get(); }
    // Moves the focus to the next (or previous) node that accepts it, in reading order (rows
    // from the top, left to right).
    void AdvanceFocus(bool backwards);

    // Entry points of the window system. Points are in window coordinates. True when a node
    // used the event.
    bool DispatchMouseEvent(const MouseEvent& event);
    bool DispatchKeyboardEvent(const KeyboardEvent& event);

    // Tooltips: the node whose help text shows (null when none) and where. A tooltip shows
    // when the pointer has rested on a node with a help text for the delay (0: at once), and
    // goes with a press, a key or the pointer leaving the node.
    UI_Node* GetTooltipNode() const { return tipShown_ ? tipNode_.get() : nullptr; }
    Quillo::FloatRect GetTooltipRect() const { return tipRect_; }
    static constexpr std::uint32_t kTooltipDelayMs = 600;
    void SetTooltipDelay(std::uint32_t ms) { tipDelayMs_ = ms; }

    // A popup's open menu takes the window's mouse and keyboard until it closes.
    void OpenMenu(UI_Popup* popup);
    void CloseMenu();
    UI_Popup* GetOpenMenu() const { return menu_.get(); }

    // Drops reach the window's nodes only while a drop target is bound to it.
    void AttachDropTarget() { ++dropTargets_; }
    void DetachDropTarget()
    {
        if (dropTargets_)
            --dropTargets_;
    }
    bool IsDropTargetBound() const { return dropTargets_ > 0; }

    bool UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event) override;
    void Draw(Quillo::Context& context) override;
    void UI_DrawSelf(Quillo::Context& context) override;

    // Called by nodes that are hidden, disabled or removed: the focus and the mouse leave them.
    void NodeBecameUnavailable(UI_Node* node);

private:
    bool IsUsable(const UI_Node* node) const;
    void Hover(Quillo::FloatPoint point);
    void ShowTooltip();
    void HideTooltip();
    // Alt+letter: the first node in reading order with that mnemonic.
    bool DoMnemonic(char16_t letter);

    zorcore::UString title_;
    HWND parent_;
    PlatformWindow* platformWindow_;
    bool open_ = false;
    zorcore::RefPtr<UI_Node> focus_;
    zorcore::RefPtr<UI_Node> capture_;
    zorcore::RefPtr<UI_Popup> menu_;
    bool menuPressed_ = false;
    bool menuApart_ = false; // the backend shows the menu in a window of its own
    std::uint32_t dropTargets_ = 0;
    zorcore::RefPtr<UI_Node> tipNode_;
    Quillo::FloatPoint tipPoint_{};
    Quillo::FloatRect tipRect_{};
    bool tipShown_ = false;
    std::uint32_t tipDelayMs_ = kTooltipDelayMs;
    std::uint64_t tipGeneration_ = 0;
    std::shared_ptr<OS_Window*> alive_;
    std::shared_ptr<zorcore::Executor> tipTimer_;
    float minWidth_ = 0.0f;
    float minHeight_ = 0.0f;
};

} // namespace zorui
