#include <zorcore/Localizer.h>
#include <zorcore/PlatformByteStream.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace zorcore {

namespace {

using Dictionary = std::unordered_map<std::string, std::string>;

struct DictionaryStore {
    std::shared_mutex mutex;
    Dictionary entries;
};

DictionaryStore& Store()
{
    static DictionaryStore store;
    return store;
}

constexpr std::string_view kKeyPrefix = "$$$/";

// Reads the whole file; false when it cannot be read.
bool ReadFile(const File& file, std::string& out)
{
    try {
        auto stream = IPlatformByteStream::Open(file, IPlatformByteStream::kRead);
        out.resize(static_cast<std::size_t>(stream->Length()));
        stream->ReadBlock(out.data(), out.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Dictionary ParseDictionary(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Dictionary entries;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Comment lines, blank lines and anything that is not a key are passed over.
        if (line.substr(0, kKeyPrefix.size()) != kKeyPrefix)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // The first entry for a key wins, as the first '=' ends a key.
        entries.emplace(std::string(line.substr(0, eq)), SanitizeUTF8(line.substr(eq + 1)));
    }
    return entries;
}

} // namespace

UString Localizer::Get(std::string_view key)
{
    if (key.substr(0, kKeyPrefix.size()) != kKeyPrefix)
        return UTF8to16(key);
    const auto eq = key.find('=');
    const std::string_view id = key.substr(0, eq);
    {
        DictionaryStore& store = Store();
        std::shared_lock lock(store.mutex);
        if (!store.entries.empty()) {
            if (const auto it = store.entries.find(std::string(id)); it != store.entries.end())
                return UTF8to16(it->second);
        }
    }
    return eq == std::string_view::npos ? UTF8to16(key) : UTF8to16(key.substr(eq + 1));
}

bool Localizer::LoadDictionary(const File& file)
{
    std::string text;
    if (!ReadFile(file, text))
        return false;
    Dictionary entries = ParseDictionary(text);
    DictionaryStore& store = Store();
    std::unique_lock lock(store.mutex);
    store.entries.swap(entries);
    return true;
}

void Localizer::ClearDictionary()
{
    Dictionary old;
    DictionaryStore& store = Store();
    std::unique_lock lock(store.mutex);
    store.entries.swap(old);
}

} // namespace zorcore
