// Feeds arbitrary bytes to the property-list reader. Reading either throws zorcore::Error or
// gives a list; a list that was read must write out and read back as the same list.
#include <zorcore/Error.h>
#include <zorcore/PropList.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zorcore::PropList list;
    try {
        list = zorcore::ReadPropList(data, size);
    } catch (const zorcore::Error&) {
        return 0;
    }
    const std::string text = zorcore::WritePropListToString(list);
    const zorcore::PropList back = zorcore::ReadPropList(text.data(), text.size());
    if (!(back == list) || zorcore::WritePropListToString(back) != text)
        std::abort();
    return 0;
}
