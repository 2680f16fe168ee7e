#pragma once

// The mnemonics a panel offers (Alt+letter), in the order its nodes come: a test checks that
// every one it expects is there and that no letter is taken twice. Header-only.

#include <zorui/UI_Node.h>

#include <string>

namespace zortest {

inline void CollectMnemonics(const zorui::UI_Node& node, std::u16string& out)
{
    if (node.UI_GetMnemonic() != 0)
        out.push_back(node.UI_GetMnemonic());
    for (const auto& child : node.UI_GetChildren())
        CollectMnemonics(*child, out);
}

inline std::u16string MnemonicsOf(const zorui::UI_Node& node)
{
    std::u16string out;
    CollectMnemonics(node, out);
    return out;
}

// The letters given to more than one node (empty when each is unique).
inline std::u16string RepeatedMnemonics(const std::u16string& letters)
{
    std::u16string repeated;
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (letters.find(letters[i]) != i && repeated.find(letters[i]) == std::u16string::npos)
            repeated.push_back(letters[i]);
    return repeated;
}

} // namespace zortest
