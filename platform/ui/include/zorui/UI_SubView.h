#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Node.h>

namespace zorui {

// A plain container: draws nothing itself, holds and lays out nothing but its children.
class ZORUI_API UI_SubView : public UI_Node {
public:
    UI_SubView();
    ~UI_SubView() override;
};

} // namespace zorui
