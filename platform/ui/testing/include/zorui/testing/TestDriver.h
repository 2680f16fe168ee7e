#pragma once

#include <zorui/KeyboardCode.h>

#include <quillo/FloatPoint.h>

#include <zorcore/UString.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zorui {

class OS_Dialog;
class OS_Window;
class UI_MultiColumnTree;
class UI_Node;

// Plays the user for tests (the test-support library zorui_testing; never in the toolkit
// itself). It feeds input through the toolkit's EventQueue seam.
//
// Plays the user for tests. Every action becomes window-system events (mouse presses, moves
// and releases at window points, key presses) that go through the same queue, hit-testing and
// focus as real input, and returns once they have all been handled.
//
// Dialogs run modally, so the actions for a dialog are given beforehand as scripts: each
// modal run that starts takes the next script and runs it inside its loop. A script that opens
// a nested dialog queues that dialog's script first (or all scripts are queued up front).
//
// While a driver exists, a modal run (or a drag) that gets no input (no script, no event) for
// the idle timeout ends with Cancel, so that a script that forgets to close its dialog cannot
// hang a test; timers that keep ticking meanwhile do not count as input.
class TestDriver {
public:
    using Script = std::function<void(TestDriver&)>;

    explicit TestDriver(std::uint32_t idleTimeoutMs = 10000);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // Runs script inside the next modal run that starts.
    void OnNextModal(Script script);
    std::size_t PendingScripts() const;
    // Modal runs and drags that ended because nothing happened for the idle timeout.
    std::uint32_t IdleTimeouts() const;

    // The window acted on: the front modal dialog when one runs, else the one set here.
    void SetWindow(OS_Window* window) { window_ = window; }
    OS_Window* Window() const;

    // Lookups in the window acted on; a missing identifier throws std::runtime_error.
    UI_Node& Find(const std::string& id) const;
    UI_MultiColumnTree& FindTree(const std::string& id) const;
    Quillo::FloatPoint CenterOf(const UI_Node& node) const;
    // The centre of a displayed row in window coordinates; scrolls the tree with the wheel
    // until the row shows.
    Quillo::FloatPoint RowCenter(const std::string& treeID, std::size_t displayIndex);

    // Pointer actions at window points.
    void ClickAt(Quillo::FloatPoint point, ModifierFlags modifiers = kModifier_None);
    void DoubleClickAt(Quillo::FloatPoint point, ModifierFlags modifiers = kModifier_None);
    void WheelAt(Quillo::FloatPoint point, float rows);
    // The primary button pressed at from, moved to to and released there.
    void DragMouse(Quillo::FloatPoint from, Quillo::FloatPoint to);
    // The pointer moved there with no button held (tooltips).
    void HoverAt(Quillo::FloatPoint point);
    // A middle-button press (pastes the primary selection into a text field).
    void MiddleClickAt(Quillo::FloatPoint point);
    // A click in a given window, even one that a modal run blocks (the click is then lost).
    void ClickInWindow(OS_Window& window, Quillo::FloatPoint point);

    // A click in the middle of the node (whatever is there then receives it).
    void Click(const std::string& id, ModifierFlags modifiers = kModifier_None);
    // Clicks the field, then types each character (after the text a text field has: End first).
    void TypeText(const std::string& id, const zorcore::UString& text);
    // Empties the field as a user would (a search box through its clear mark, a text field by
    // Control+A), then types text (if any).
    void ReplaceText(const std::string& id, const zorcore::UString& text);
    // Types into whatever has the focus.
    void TypeKeys(const zorcore::UString& text);
    // A key press and release, to whatever has the focus.
    void PressKey(KeyboardCode code, ModifierFlags modifiers = kModifier_None);
    // A letter with modifiers held (Control by default): Control+A, Alt+O.
    void PressShortcut(char16_t letter, ModifierFlags modifiers = kModifier_Command);
    // Clicks the popup open and clicks its entry.
    void ChoosePopupItem(const std::string& popupID, std::int32_t index);
    void SelectRow(const std::string& treeID, std::size_t displayIndex, ModifierFlags modifiers = kModifier_None);
    void DoubleClickRow(const std::string& treeID, std::size_t displayIndex);
    // Presses on a row, drags to a row of another (or the same) tree and releases there.
    // toIndex -1: onto the empty space below the target tree's last row.
    void DragRow(const std::string& fromTreeID, std::size_t fromIndex, const std::string& toTreeID,
                 std::int64_t toIndex);
    void DragRowTo(const std::string& fromTreeID, std::size_t fromIndex, Quillo::FloatPoint target);
    // A drag that comes from outside the application carrying one string of a data type,
    // released over a row of a tree (-1: below its rows). Returns the drop effect.
    std::uint32_t DragExternalData(const zorcore::UString& type, const zorcore::UString& text,
                                   const std::string& toTreeID, std::int64_t toIndex,
                                   std::uint32_t allowedEffects = 1);
    // Clicks the front dialog's OK or Cancel button (as SetButtons declared them).
    void PressOK();
    void PressCancel();

    // Handles every queued event.
    void Pump();
    // The window acted on, as it looks now, as a PNG file.
    bool RenderToPNG(const std::string& path) const;

private:
    void PostMouse(std::uint32_t kind, Quillo::FloatPoint point, ModifierFlags modifiers, std::uint32_t clicks,
                   float wheel = 0.0f, std::uint32_t button = 1);
    void PostKey(std::uint32_t kind, KeyboardCode code, char16_t character, ModifierFlags modifiers);
    Quillo::FloatPoint EmptySpaceBelowRows(const std::string& treeID) const;

    OS_Window* window_ = nullptr;
    std::uint32_t previousTimeout_;
};

} // namespace zorui
