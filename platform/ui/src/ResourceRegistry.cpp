/*
 * Lets loaded modules announce data they carry and hands out copies of it by name. The exported C
 * functions turn an address inside the calling module into that module's base, so equal names from
 * two modules do not collide. Each entry only points into its module, so it has to be removed
 * before the module's memory goes away.
 */
#include "ResourceRegistry.h"

#include <zorui/Export.h>

#include <dlfcn.h>

namespace zorui {

ResourceRegistry& ResourceRegistry::Instance()
{
    // Never destroyed: modules unregister from their static destructors, whose order against
    // ours is not fixed.
    static ResourceRegistry* registry = new ResourceRegistry;
    return *registry;
}

// dladdr reports failure with 0. The null returned then still works as a key, so adding and
// removing agree on it.
const void* ResourceRegistry::ModuleBaseOf(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

std::string ResourceRegistry::Fold(const std::string& text)
{
    std::string folded = text;
    // Folds A to Z by hand, whatever the locale: "Main.XML" becomes "main.xml", and other bytes
    // stay as they are.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return folded;
}

void ResourceRegistry::Add(const void* moduleBase, const std::string& name, const std::string& type,
                           const unsigned char* data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A second Add under the same key replaces the first. The bytes are not copied.
    blobs_[Key{moduleBase, Fold(name), Fold(type)}] = Blob{data, size};
}

void ResourceRegistry::Remove(const void* moduleBase, const std::string& name, const std::string& type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    blobs_.erase(Key{moduleBase, Fold(name), Fold(type)});
}

bool ResourceRegistry::Find(const void* moduleBase, const std::string& name, const std::string& type,
                            std::vector<unsigned char>& out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = blobs_.find(Key{moduleBase, Fold(name), Fold(type)});
    if (it == blobs_.end())
        return false;
    // Copied while the lock is held, so a module that is unregistering waits until its bytes have
    // been read. When nothing is found, out is left untouched.
    out.assign(it->second.data, it->second.data + it->second.size);
    return true;
}

} // namespace zorui

// Called by the sources that zor_embed_resources generates, from static constructors and
// destructors of the module that holds the data.
extern "C" ZORUI_API void zorui_RegisterEmbeddedResource(const void* addressInModule, const char* name,
                                                         const char* type, const unsigned char* data,
                                                         std::size_t size)
{
    // Null data is accepted with size 0, which registers an empty resource.
    if (!name || !type || (!data && size))
        return;
    zorui::ResourceRegistry::Instance().Add(zorui::ResourceRegistry::ModuleBaseOf(addressInModule), name, type,
                                            data, size);
}

extern "C" ZORUI_API void zorui_UnregisterEmbeddedResource(const void* addressInModule, const char* name,
                                                           const char* type)
{
    if (!name || !type)
        return;
    zorui::ResourceRegistry::Instance().Remove(zorui::ResourceRegistry::ModuleBaseOf(addressInModule), name, type);
}
