// Drives a property list with operations decoded from the input (set, replace, remove, create
// nested lists, copy, assign) next to a plain ordered reference, and checks that order, values
// and lookups agree, and that the text form reads back to the same list.
#include <zorcore/PropList.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using zorcore::PropList;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PropList list;
    std::vector<std::pair<std::string, std::uint32_t>> reference; // UInt32 values; others tracked as lists
    std::vector<std::string> nested;                               // keys holding nested lists
    auto find = [&](const std::string& key) {
        return std::find_if(reference.begin(), reference.end(), [&](const auto& e) { return e.first == key; });
    };
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t op = data[i] >> 5;
        // Up to 256 distinct keys; short keys collide in the index often.
        const std::string key = "k" + std::to_string(data[i + 1]);
        const auto it = find(key);
        switch (op) {
        case 0:
        case 1:
        case 2: {
            const std::uint32_t value = data[i] & 0x1f;
            list.SetUInt32(key, value);
            if (it != reference.end())
                it->second = value;
            else
                reference.emplace_back(key, value);
            std::erase(nested, key);
            break;
        }
        case 3:
        case 4:
            Check(list.RemoveValue(key) == (it != reference.end()));
            if (it != reference.end())
                reference.erase(it);
            std::erase(nested, key);
            break;
        case 5: {
            PropList* child = list.CreateList(key);
            child->SetUInt32("inner", data[i]);
            if (it == reference.end())
                reference.emplace_back(key, 0xFFFFFFFFu);
            else
                it->second = 0xFFFFFFFFu;
            if (std::find(nested.begin(), nested.end(), key) == nested.end())
                nested.push_back(key);
            break;
        }
        case 6: {
            if ((data[i] & 0x0f) != 0)
                break; // copies are slow; keep them rare
            PropList copy = list;
            Check(copy == list);
            list = std::move(copy);
            break;
        }
        default: {
            std::uint32_t v = 0;
            const bool present = list.GetUInt32(key, v);
            const bool isList = std::find(nested.begin(), nested.end(), key) != nested.end();
            Check(present == (it != reference.end() && !isList));
            Check(list.HasKey(key) == (it != reference.end()));
            if (present)
                Check(v == it->second);
            Check((list.GetList(key) != nullptr) == isList);
            break;
        }
        }
    }
    Check(list.Size() == reference.size());
    std::vector<std::string> keys;
    for (const auto& [k, v] : reference)
        keys.push_back(k);
    Check(list.Keys() == keys);
    const std::string text = zorcore::WritePropListToString(list);
    Check(zorcore::ReadPropList(text.data(), text.size()) == list);
    return 0;
}
