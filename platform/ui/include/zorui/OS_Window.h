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
    PlatformWindow* GetPlatformWindow() const { return fPlatformWindow; }
    // The live window behind a handle, or null.
    static OS_Window* FromPlatformWindow(const PlatformWindow* handle);

    const zorcore::UString& GetTitle() const { return fTitle; }
    void SetTitle(const zorcore::UString& title) { fTitle = title; }
    HWND GetParentWindow() const { return fParent; }
    // The size below which the user cannot make the window (0 x 0: the window system's
    // default; dialogs that cannot grow keep their size anyway).
    void SetMinimumSize(float width, float height)
    {
        fMinWidth = width;
        fMinHeight = height;
    }
    float GetMinimumWidth() const { return fMinWidth; }
    float GetMinimumHeight() const { return fMinHeight; }

    // A closed window gets no events. With a window backend, opening puts the window on the
    // screen and closing takes it away.
    void OS_Open();
    void OS_Close();
    bool OS_IsOpen() const { return fOpen; }
    // The user asked to close the window (its title bar's close box). The default closes it;
    // dialogs cancel.
    virtual void OS_CloseRequested();

    void SetFocusNode(UI_Node* node);
    // The node with the keyboard focus, null when none.
    UI_Node* GetFocusNode() const { return fFocus.get(); }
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
    UI_Node* GetTooltipNode() const { return fTipShown ? fTipNode.get() : nullptr; }
    Quillo::FloatRect GetTooltipRect() const { return fTipRect; }
    static constexpr std::uint32_t kTooltipDelayMs = 600;
    void SetTooltipDelay(std::uint32_t ms) { fTipDelayMs = ms; }

    // A popup's open menu takes the window's mouse and keyboard until it closes.
    void OpenMenu(UI_Popup* popup);
    void CloseMenu();
    UI_Popup* GetOpenMenu() const { return fMenu.get(); }

    // Drops reach the window's nodes only while a drop target is bound to it.
    void AttachDropTarget() { ++fDropTargets; }
    void DetachDropTarget()
    {
        if (fDropTargets)
            --fDropTargets;
    }
    bool IsDropTargetBound() const { return fDropTargets > 0; }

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

    zorcore::UString fTitle;
    HWND fParent;
    PlatformWindow* fPlatformWindow;
    bool fOpen = false;
    zorcore::RefPtr<UI_Node> fFocus;
    zorcore::RefPtr<UI_Node> fCapture;
    zorcore::RefPtr<UI_Popup> fMenu;
    bool fMenuPressed = false;
    bool fMenuApart = false; // the backend shows the menu in a window of its own
    std::uint32_t fDropTargets = 0;
    zorcore::RefPtr<UI_Node> fTipNode;
    Quillo::FloatPoint fTipPoint{};
    Quillo::FloatRect fTipRect{};
    bool fTipShown = false;
    std::uint32_t fTipDelayMs = kTooltipDelayMs;
    std::uint64_t fTipGeneration = 0;
    std::shared_ptr<OS_Window*> fAlive;
    std::shared_ptr<zorcore::Executor> fTipTimer;
    float fMinWidth = 0.0f;
    float fMinHeight = 0.0f;
};

} // namespace zorui
