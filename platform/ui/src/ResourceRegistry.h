#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace zorui {

// Process-wide table of the resources that modules embedded at build time, keyed by the
// module's base address and by name and type folded to lower case.
class ResourceRegistry {
public:
    static ResourceRegistry& Instance();

    // The base address of the loaded module that holds address; null when none does.
    static const void* ModuleBaseOf(const void* address);
    static std::string Fold(const std::string& text);

    void Add(const void* moduleBase, const std::string& name, const std::string& type, const unsigned char* data,
             std::size_t size);
    void Remove(const void* moduleBase, const std::string& name, const std::string& type);
    bool Find(const void* moduleBase, const std::string& name, const std::string& type,
              std::vector<unsigned char>& out) const;

private:
    struct Blob {
        const unsigned char* data;
        std::size_t size;
    };
    using Key = std::tuple<const void*, std::string, std::string>;

    mutable std::mutex mutex_;
    std::map<Key, Blob> blobs_;
};

} // namespace zorui
