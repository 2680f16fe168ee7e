#include <zorui/UI_SubView.h>

namespace zorui {

UI_SubView::UI_SubView() = default;
UI_SubView::~UI_SubView() = default;

} // namespace zorui
