#include <zorui/UI_StaticText.h>

#include <quillo/Theme.h>

namespace zorui {

UI_StaticText::UI_StaticText(const zorcore::UString& text) : fText(text) {}
UI_StaticText::~UI_StaticText() = default;

void UI_StaticText::SetText(const zorcore::UString& text)
{
    fText = text;
    UI_Invalidate();
}

void UI_StaticText::SetLabelText(const zorcore::UString& text)
{
    fText = UI_TakeMnemonic(text);
    UI_Invalidate();
}

void UI_StaticText::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::Theme::DrawStaticText(context, UI_GetBounds(), fText, UI_IsDisabled(), fFontSize, fTruncation,
                                  UI_GetMnemonicIndex());
}

} // namespace zorui
