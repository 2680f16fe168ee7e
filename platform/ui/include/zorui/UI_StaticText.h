#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Node.h>

#include <quillo/TextTruncation.h>

namespace zorui {

// One line of text (a caption or label).
class ZORUI_API UI_StaticText : public UI_Node {
public:
    explicit UI_StaticText(const zorcore::UString& text = {});
    ~UI_StaticText() override;

    const zorcore::UString& GetText() const { return text_; }
    void SetText(const zorcore::UString& text);
    // A label's text, "&" before its mnemonic letter: Alt+letter moves the focus to the control
    // after the label.
    void SetLabelText(const zorcore::UString& text);
    float GetFontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    Quillo::TextTruncation GetTruncation() const { return truncation_; }
    void SetTruncation(Quillo::TextTruncation mode) { truncation_ = mode; }

    void UI_DrawSelf(Quillo::Context& context) override;

private:
    zorcore::UString text_;
    float fontSize_ = 11.0f;
    Quillo::TextTruncation truncation_ = Quillo::kTextTruncation_End;
};

} // namespace zorui
