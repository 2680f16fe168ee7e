#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Control.h>

#include <cstdint>
#include <vector>

namespace zorui {

// A popup menu button. A click, or Space or Alt+Down while it has the focus, opens its
// menu below it; a click on an entry, or Return on the entry the arrows lit, chooses it (and
// notifies when the value changed); a click elsewhere or Escape closes the menu. Up and Down on
// the closed popup choose the entry before or after. Value -1: no entry.
class ZORUI_API UI_Popup : public UI_Control {
public:
    static constexpr float kMenuItemHeight = 18.0f;

    UI_Popup();
    ~UI_Popup() override;

    void AddItem(const zorcore::UString& text);
    void RemoveAllItems();
    std::int32_t GetItemCount() const { return static_cast<std::int32_t>(items_.size()); }
    zorcore::UString GetItemText(std::int32_t index) const;

    // -1 or an index outside the entries selects nothing.
    void SetValue(std::int32_t value);
    std::int32_t GetValue() const { return value_; }

    // The open menu, in window coordinates, and the entry under a window point (-1 for none).
    // The menu opens below the popup; a window backend that has to move it to keep it on the
    // screen says by how much (window coordinates may then lie outside the window).
    Quillo::FloatRect GetMenuWindowRect() const;
    void SetMenuOffset(Quillo::FloatPoint offset) { menuOffset_ = offset; }
    // Places the open menu whole inside area (window coordinates: the screen for a window
    // system, the window itself headless): below the popup when it fits, else above it, else
    // as low as the area allows, and moved left as far as needed.
    void PlaceMenuWithin(const Quillo::FloatRect& area);
    std::int32_t GetMenuItemAt(Quillo::FloatPoint windowPoint) const;
    // The user's choice from the open menu: sets the value and notifies when it changed.
    void ChooseItem(std::int32_t index);
    // The entry of the open menu that the keyboard lit (the value when it opened).
    std::int32_t GetHighlight() const { return highlight_; }
    void MoveHighlight(std::int32_t delta);
    // Called by the window as the menu opens.
    void MenuOpening() { highlight_ = value_; }
    void DrawMenu(Quillo::Context& context) const;

    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    std::vector<zorcore::UString> items_;
    std::int32_t value_ = -1;
    std::int32_t highlight_ = -1;
    Quillo::FloatPoint menuOffset_{0.0f, 0.0f};
};

} // namespace zorui
