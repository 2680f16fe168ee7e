#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Control.h>

#include <cstdint>

namespace zorui {

// A number shown as text that the user changes by dragging it sideways (one step per 4 pixels)
// or with the arrow keys while it has the focus. The value stays within minimum and maximum.
class ZORUI_API UI_HotTextNumber : public UI_Control {
public:
    UI_HotTextNumber();
    ~UI_HotTextNumber() override;

    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    void SetStep(double step) { step_ = step; }
    double GetStep() const { return step_; }
    void SetDecimals(std::uint32_t decimals) { decimals_ = decimals; }
    std::uint32_t GetDecimals() const { return decimals_; }
    void SetValue(double value);
    double GetValue() const { return value_; }
    zorcore::UString GetDisplayText() const;

    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    bool Change(double value);

    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double step_ = 1.0;
    double value_ = 0.0;
    std::uint32_t decimals_ = 0;
    float dragStartX_ = 0.0f;
    double dragStartValue_ = 0.0;
    bool dragChanged_ = false;
};

} // namespace zorui
