#include <zorui/UI_StaticText.h>

#include <quillo/Theme.h>

namespace zorui {

UI_StaticText::UI_StaticText(const zorcore::UString& text) : text_(text) {}
UI_StaticText::~UI_StaticText() = default;

void UI_StaticText::SetText(const zorcore::UString& text)
{
    text_ = text;
    UI_Invalidate();
}

void UI_StaticText::SetLabelText(const zorcore::UString& text)
{
    text_ = UI_TakeMnemonic(text);
    UI_Invalidate();
}

void UI_StaticText::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::Theme::DrawStaticText(context, UI_GetBounds(), text_, UI_IsDisabled(), fontSize_, truncation_,
                                  UI_GetMnemonicIndex());
}

} // namespace zorui
