#pragma once

#include <quillo/Export.h>
#include <quillo/FloatRect.h>
#include <quillo/TextTruncation.h>

#include <zorcore/UString.h>

#include <cstddef>

namespace Quillo {

class Context;

// States a control can be drawn in.
struct ControlState {
    bool disabled = false;
    bool pressed = false;  // mouse held down on it
    bool focused = false;  // has keyboard focus
    bool isDefault = false; // the dialog's default button
    bool invalid = false;   // holds a value that was refused: drawn marked
    int mnemonic = -1;      // index of the text's character drawn underlined (-1: none)
};

enum SortIndicator { kSortIndicator_None = 0, kSortIndicator_Ascending = 1, kSortIndicator_Descending = 2 };

// Where a dragged item would land, for the drop feedback of a list.
enum DragFeedbackKind {
    kDragFeedback_OnRow = 0,   // onto the row: the row is outlined
    kDragFeedback_Before = 1,  // between rows, above this one: a line at its top
    kDragFeedback_After = 2,   // below this one: a line at its bottom
    kDragFeedback_Whole = 3,   // onto the list itself: its frame is outlined
};

// The plain, readable theme: every control's look in one place. Rectangles are local to the
// context's current origin; text uses font 0 at size 11 from the context's supplier, vertically
// centred, cut at the end with an ellipsis when too wide.
class QUILLO_API Theme {
public:
    static constexpr float kFontSize = 11.0f;
    static constexpr float kTextInset = 6.0f;      // left padding of text in cells and fields
    static constexpr float kRowHeight = 18.0f;     // suggested list row height
    static constexpr float kHeaderHeight = 20.0f;  // suggested tree header height
    static constexpr float kCheckboxSize = 13.0f;
    static constexpr float kSearchClearWidth = 16.0f;

    static void DrawWindowBackground(Context& context, const FloatRect& rect);
    // Text aligned left, baseline placed like a list cell's (bottom - 4 for a one-line rect, or
    // vertically centred in a taller one); a text too wide is cut as truncation says (mode 0:
    // not cut, the rectangle clips it).
    static void DrawStaticText(Context& context, const FloatRect& rect, const zorcore::UString& text, bool disabled,
                               float fontSize = kFontSize, TextTruncation truncation = kTextTruncation_End,
                               int mnemonic = -1);
    static void DrawButton(Context& context, const FloatRect& rect, const zorcore::UString& title,
                           const ControlState& state);
    static void DrawCheckbox(Context& context, const FloatRect& rect, const zorcore::UString& label, bool checked,
                             const ControlState& state);
    // The closed popup: the chosen item's text and a down arrow. Empty text for "no item".
    static void DrawPopup(Context& context, const FloatRect& rect, const zorcore::UString& text,
                          const ControlState& state);
    // A number field shows its value like a text field.
    static void DrawTextField(Context& context, const FloatRect& rect, const zorcore::UString& text,
                              const ControlState& state);
    // An editable value: text scrolled left by scroll, the selection [selectionStart,
    // selectionEnd) (UTF-16 indexes) highlighted, the caret before text[caret] while focused;
    // the placeholder in grey while text is empty.
    static void DrawEditField(Context& context, const FloatRect& rect, const zorcore::UString& text,
                              const zorcore::UString& placeholder, const ControlState& state, float scroll,
                              std::size_t caret, std::size_t selectionStart, std::size_t selectionEnd);
    // A text field with a magnifier; placeholder shown in grey while text is empty. When focused,
    // a caret is drawn after the text. With text (and enabled), a clear button (a cross) takes
    // the last kSearchClearWidth at the right end, where a click clears the field.
    static void DrawSearchBox(Context& context, const FloatRect& rect, const zorcore::UString& text,
                              const zorcore::UString& placeholder, const ControlState& state);

    // Lists: frame and background of the whole tree, header row, one header cell, a row's
    // background (alternating by index, selection), the drag feedback on top.
    static void DrawListFrame(Context& context, const FloatRect& rect, const ControlState& state);
    static void DrawHeaderBackground(Context& context, const FloatRect& rect);
    static void DrawHeaderCell(Context& context, const FloatRect& rect, const zorcore::UString& title,
                               SortIndicator sort);
    static void DrawRowBackground(Context& context, const FloatRect& rect, int rowIndex, bool selected,
                                  bool listFocused);
    // The text of a cell as the panels draw it: inset 6, baseline at bottom - 4, cut at the end.
    static void DrawCellText(Context& context, const FloatRect& rect, const zorcore::UString& text, bool selected,
                             bool disabled);
    static void DrawFocusRing(Context& context, const FloatRect& rect);
    // A tooltip: the help text on a pale box with a frame.
    static void DrawTooltip(Context& context, const FloatRect& rect, const zorcore::UString& text);
    // A vertical scroll bar: its track and the thumb that stands for the visible part.
    static constexpr float kScrollBarWidth = 10.0f;
    static void DrawScrollBar(Context& context, const FloatRect& track, const FloatRect& thumb, bool pressed);
    static void DrawDragFeedback(Context& context, const FloatRect& rect, DragFeedbackKind kind);
};

} // namespace Quillo
