// The process-wide suite broker behind PKBasicSuite and "PK Suites Suite" version 2.
#include <pkbroker/PKBroker.h>

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>
#include <string>
#include <tuple>

namespace {

struct SuiteKey {
    std::string name;
    int32_t major;
    int32_t minor;
    friend bool operator<(const SuiteKey& a, const SuiteKey& b)
    {
        return std::tie(a.name, a.major, a.minor) < std::tie(b.name, b.major, b.minor);
    }
};

struct Registration {
    const void* table = nullptr;
    PKPlugin* plugin = nullptr;
    int32_t acquired = 0;
};

struct SuiteListImpl {
    std::map<SuiteKey, Registration> suites;
};

class Broker {
public:
    static Broker& Instance()
    {
        // Never destroyed: plug-in threads may still call in while the process exits.
        static Broker* broker = new Broker;
        return *broker;
    }

    PKResult AllocateList(PKSuiteList** outList)
    {
        if (!outList)
            return PK_BadParameter;
        auto* impl = new (std::nothrow) SuiteListImpl;
        if (!impl)
            return PK_OutOfMemory;
        std::lock_guard lock(mutex_);
        lists_.insert(impl);
        *outList = reinterpret_cast<PKSuiteList*>(impl);
        return PK_Success;
    }

    PKResult FreeList(PKSuiteList* list)
    {
        std::lock_guard lock(mutex_);
        SuiteListImpl* impl = Find(list);
        if (!impl || impl == &global_)
            return PK_BadParameter;
        for (const auto& entry : impl->suites)
            if (entry.second.acquired > 0)
                return PK_SuiteListInUse;
        lists_.erase(impl);
        delete impl;
        return PK_Success;
    }

    PKResult Add(PKSuiteList* list, PKPlugin* plugin, const char* name, int32_t major, int32_t minor,
                 const void* table, PKSuiteRef** outRef)
    {
        if (!name || !table)
            return PK_BadParameter;
        std::lock_guard lock(mutex_);
        SuiteListImpl* impl = Find(list);
        if (!impl)
            return PK_BadParameter;
        try {
            auto& reg = impl->suites[SuiteKey{name, major, minor}];
            reg.table = table;
            reg.plugin = plugin;
            if (outRef)
                *outRef = reinterpret_cast<PKSuiteRef*>(&reg);
        } catch (const std::bad_alloc&) {
            return PK_OutOfMemory;
        }
        return PK_Success;
    }

    PKResult Acquire(PKSuiteList* list, const char* name, int32_t major, int32_t minor, const void** table)
    {
        if (!name || !table)
            return PK_BadParameter;
        std::lock_guard lock(mutex_);
        SuiteListImpl* impl = Find(list);
        if (!impl)
            return PK_BadParameter;
        const auto it = impl->suites.find(SuiteKey{name, major, minor});
        if (it == impl->suites.end())
            return PK_SuiteNotFound;
        ++it->second.acquired;
        *table = it->second.table;
        return PK_Success;
    }

    // The highest minor version of this major version in the global list, or its end.
    auto NewestLocked(const char* name, int32_t major) -> decltype(SuiteListImpl::suites)::iterator
    {
        auto it = global_.suites.upper_bound(SuiteKey{name, major, INT32_MAX});
        if (it == global_.suites.begin())
            return global_.suites.end();
        --it;
        if (it->first.name != name || it->first.major != major)
            return global_.suites.end();
        return it;
    }

    PKResult AcquireNewest(const char* name, int32_t major, const void** table)
    {
        if (!name || !table)
            return PK_BadParameter;
        std::lock_guard lock(mutex_);
        const auto it = NewestLocked(name, major);
        if (it == global_.suites.end())
            return PK_SuiteNotFound;
        ++it->second.acquired;
        *table = it->second.table;
        return PK_Success;
    }

    PKResult Release(PKSuiteList* list, const char* name, int32_t major, int32_t minor)
    {
        if (!name)
            return PK_BadParameter;
        std::lock_guard lock(mutex_);
        SuiteListImpl* impl = Find(list);
        if (!impl)
            return PK_BadParameter;
        const auto it = impl->suites.find(SuiteKey{name, major, minor});
        if (it == impl->suites.end() || it->second.acquired == 0)
            return PK_SuiteNotFound;
        --it->second.acquired;
        return PK_Success;
    }

    PKResult ReleaseNewest(const char* name, int32_t major)
    {
        if (!name)
            return PK_BadParameter;
        std::lock_guard lock(mutex_);
        const auto it = NewestLocked(name, major);
        if (it == global_.suites.end() || it->second.acquired == 0)
            return PK_SuiteNotFound;
        --it->second.acquired;
        return PK_Success;
    }

    int32_t Count(PKSuiteList* list)
    {
        std::lock_guard lock(mutex_);
        SuiteListImpl* impl = Find(list);
        return impl ? static_cast<int32_t>(impl->suites.size()) : -1;
    }

    int32_t AcquireCount(PKSuiteList* list, const char* name, int32_t major, int32_t minor)
    {
        if (!name)
            return -1;
        std::lock_guard lock(mutex_);
        SuiteListImpl* impl = Find(list);
        if (!impl)
            return -1;
        const auto it = impl->suites.find(SuiteKey{name, major, minor});
        return it == impl->suites.end() ? -1 : it->second.acquired;
    }

    void ResetGlobal()
    {
        std::lock_guard lock(mutex_);
        global_.suites.clear();
    }

private:
    // Unknown list pointers are refused rather than dereferenced.
    SuiteListImpl* Find(PKSuiteList* list)
    {
        if (!list)
            return &global_;
        auto* impl = reinterpret_cast<SuiteListImpl*>(list);
        return lists_.count(impl) ? impl : nullptr;
    }

    std::mutex mutex_;
    SuiteListImpl global_;
    std::unordered_set<SuiteListImpl*> lists_; // checked on every call: a hash, not a tree walk
};

extern "C" {

PKResult BasicAcquireSuite(const char* name, int32_t version, const void** suite)
{
    return Broker::Instance().AcquireNewest(name, version, suite);
}
PKResult BasicReleaseSuite(const char* name, int32_t version)
{
    return Broker::Instance().ReleaseNewest(name, version);
}
PKResult SuitesAllocateSuiteList(PKSuiteList** outList)
{
    return Broker::Instance().AllocateList(outList);
}
PKResult SuitesFreeSuiteList(PKSuiteList* list)
{
    return Broker::Instance().FreeList(list);
}
PKResult SuitesAddSuite(PKSuiteList* list, PKPlugin* plugin, const char* name, int32_t major, int32_t minor,
                        const void* table, PKSuiteRef** outRef)
{
    return Broker::Instance().Add(list, plugin, name, major, minor, table, outRef);
}
PKResult SuitesAcquireSuite(PKSuiteList* list, const char* name, int32_t major, int32_t minor,
                            const void** table)
{
    return Broker::Instance().Acquire(list, name, major, minor, table);
}
PKResult SuitesReleaseSuite(PKSuiteList* list, const char* name, int32_t major, int32_t minor)
{
    return Broker::Instance().Release(list, name, major, minor);
}

} // extern "C"

const PKSuitesSuite2 kSuitesSuite = {SuitesAllocateSuiteList, SuitesFreeSuiteList, SuitesAddSuite,
                                     SuitesAcquireSuite, SuitesReleaseSuite};

const PKBasicSuite kBasicSuite = {BasicAcquireSuite, BasicReleaseSuite};

// The broker's own registration suite is always published.
void PublishSuitesSuite()
{
    Broker::Instance().Add(nullptr, nullptr, kPKSuitesSuite, kPKSuitesSuiteVersion, 0, &kSuitesSuite, nullptr);
}

} // namespace

extern "C" {

const PKBasicSuite* PKBroker_GetBasicSuite(void)
{
    static const bool published = (PublishSuitesSuite(), true);
    (void)published;
    return &kBasicSuite;
}

int32_t PKBroker_CountSuites(PKSuiteList* list)
{
    return Broker::Instance().Count(list);
}

int32_t PKBroker_AcquireCount(PKSuiteList* list, const char* name, int32_t major, int32_t minor)
{
    return Broker::Instance().AcquireCount(list, name, major, minor);
}

void PKBroker_ResetGlobalList(void)
{
    Broker::Instance().ResetGlobal();
    PublishSuitesSuite();
}

} // extern "C"
