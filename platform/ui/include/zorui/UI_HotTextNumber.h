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
    double GetMinimum() const { return fMinimum; }
    double GetMaximum() const { return fMaximum; }
    void SetStep(double step) { fStep = step; }
    double GetStep() const { return fStep; }
    void SetDecimals(std::uint32_t decimals) { fDecimals = decimals; }
    std::uint32_t GetDecimals() const { return fDecimals; }
    void SetValue(double value);
    double GetValue() const { return fValue; }
    zorcore::UString GetDisplayText() const;

    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    bool Change(double value);

    double fMinimum = 0.0;
    double fMaximum = 100.0;
    double fStep = 1.0;
    double fValue = 0.0;
    std::uint32_t fDecimals = 0;
    float fDragStartX = 0.0f;
    double fDragStartValue = 0.0;
    bool fDragChanged = false;
};

} // namespace zorui
