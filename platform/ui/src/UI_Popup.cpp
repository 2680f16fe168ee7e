#include <zorui/UI_Popup.h>

#include <zorui/OS_Window.h>

#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>
#include <quillo/Supplier.h>
#include <quillo/ColorID.h>
#include <quillo/Theme.h>

#include <algorithm>

namespace zorui {

UI_Popup::UI_Popup()
{
    UI_SetFocusable(true);
}
UI_Popup::~UI_Popup() = default;

void UI_Popup::AddItem(const zorcore::UString& text)
{
    items_.push_back(text);
}

void UI_Popup::RemoveAllItems()
{
    items_.clear();
    value_ = -1;
    UI_Invalidate();
}

zorcore::UString UI_Popup::GetItemText(std::int32_t index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    return items_[static_cast<std::size_t>(index)];
}

void UI_Popup::SetValue(std::int32_t value)
{
    value_ = (value >= 0 && value < GetItemCount()) ? value : -1;
    UI_Invalidate();
}

Quillo::FloatRect UI_Popup::GetMenuWindowRect() const
{
    const Quillo::FloatRect r = UI_GetWindowRect();
    return {r.left + menuOffset_.x, r.Bottom() + menuOffset_.y, std::max(r.width, 100.0f),
            kMenuItemHeight * static_cast<float>(items_.size())};
}

void UI_Popup::PlaceMenuWithin(const Quillo::FloatRect& area)
{
    menuOffset_ = {0.0f, 0.0f};
    const Quillo::FloatRect menu = GetMenuWindowRect();
    const Quillo::FloatRect button = UI_GetWindowRect();
    float x = menu.left;
    float y = menu.top;
    if (y + menu.height > area.Bottom()) {
        const float above = button.top - menu.height;
        y = above >= area.top ? above : std::max(area.top, area.Bottom() - menu.height);
    }
    x = std::clamp(x, area.left, std::max(area.left, area.Right() - menu.width));
    menuOffset_ = {x - menu.left, y - menu.top};
}

std::int32_t UI_Popup::GetMenuItemAt(Quillo::FloatPoint windowPoint) const
{
    const Quillo::FloatRect menu = GetMenuWindowRect();
    if (!menu.Contains(windowPoint))
        return -1;
    const auto index = static_cast<std::int32_t>((windowPoint.y - menu.top) / kMenuItemHeight);
    return index < GetItemCount() ? index : -1;
}

void UI_Popup::ChooseItem(std::int32_t index)
{
    if (index < 0 || index >= GetItemCount() || UI_IsDisabled())
        return;
    const bool changed = index != value_;
    SetValue(index);
    if (changed)
        SendChanged();
}

void UI_Popup::MoveHighlight(std::int32_t delta)
{
    if (GetItemCount() == 0)
        return;
    const std::int32_t from = highlight_ < 0 ? (delta > 0 ? -1 : GetItemCount()) : highlight_;
    highlight_ = std::clamp(from + delta, 0, GetItemCount() - 1);
    UI_Invalidate();
}

bool UI_Popup::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint)
{
    if (OS_Window* window = UI_GetWindow())
        window->OpenMenu(this);
    return true;
}

bool UI_Popup::UI_DoKeyPress(const KeyboardEvent& event)
{
    if (!event.IsKeyDown())
        return false;
    const bool alt = (event.GetModifiers() & kModifier_Option) != 0;
    // Not Return: that is the dialog's default button.
    if (event.GetCode() == kKeyboardCode_Space ||
        (alt && event.GetCode() == kKeyboardCode_DownArrow)) {
        if (OS_Window* window = UI_GetWindow())
            window->OpenMenu(this);
        return true;
    }
    if (event.GetCode() == kKeyboardCode_UpArrow && value_ > 0) {
        ChooseItem(value_ - 1);
        return true;
    }
    if (event.GetCode() == kKeyboardCode_DownArrow && value_ + 1 < GetItemCount()) {
        ChooseItem(value_ + 1);
        return true;
    }
    return false;
}

void UI_Popup::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = UI_HasFocus();
    state.mnemonic = -1;
    Quillo::Theme::DrawPopup(context, UI_GetBounds(), GetItemText(value_), state);
}

void UI_Popup::DrawMenu(Quillo::Context& context) const
{
    const Quillo::SupplierInterface& supplier = context.GetSupplier();
    const Quillo::FloatRect menu = GetMenuWindowRect();
    context.FillRect(menu, supplier.CreateSolidBrush(supplier.GetColor(Quillo::kColor_ControlBackground)));
    for (std::int32_t i = 0; i < GetItemCount(); ++i) {
        const Quillo::FloatRect item{menu.left, menu.top + kMenuItemHeight * static_cast<float>(i), menu.width,
                                     kMenuItemHeight};
        const bool lit = highlight_ >= 0 ? i == highlight_ : i == value_;
        Quillo::Theme::DrawRowBackground(context, item, static_cast<int>(i), lit, true);
        Quillo::Theme::DrawCellText(context, item, items_[static_cast<std::size_t>(i)], lit, false);
    }
    context.StrokeRect(menu, supplier.CreateSolidBrush(supplier.GetColor(Quillo::kColor_Border)));
}

} // namespace zorui
