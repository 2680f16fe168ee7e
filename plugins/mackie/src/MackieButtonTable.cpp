#include "MackieButtonTable.h"

#include "MackieKeyTable.h"

#include <vector>

namespace zormackie {

namespace {

// The key table's user buttons, in its order.
const std::vector<MackieUserButton>& Buttons()
{
    static const std::vector<MackieUserButton> kButtons = [] {
        std::vector<MackieUserButton> buttons;
        for (std::size_t i = 0; i < MackieKeyTable::Count(); ++i)
            if (const MackieKey& key = MackieKeyTable::At(i); key.buttonName)
                buttons.push_back({key.name, key.buttonName, key.note});
        return buttons;
    }();
    return kButtons;
}

} // namespace

std::size_t MackieButtonTable::Count()
{
    return Buttons().size();
}

const MackieUserButton& MackieButtonTable::At(std::size_t index)
{
    return Buttons()[index];
}

const MackieUserButton* MackieButtonTable::ForID(const std::string& id)
{
    for (const MackieUserButton& button : Buttons())
        if (id == button.id)
            return &button;
    return nullptr;
}

const MackieUserButton* MackieButtonTable::ForNote(std::uint8_t note)
{
    for (const MackieUserButton& button : Buttons())
        if (button.note == note)
            return &button;
    return nullptr;
}

} // namespace zormackie
