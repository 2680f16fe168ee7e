// String registry costs, beside an unlocked std::map with the same key type as the floor and
// one std::mutex-guarded std::map as the baseline a sharded registry has to beat once several
// plug-in threads register and dispose texts at once. Every thread count runs the same round
// trip (register, then take back and dispose) over a map that holds kResident live texts.
#include <zorcontrolsurfacehost/StringSuite.h>

#include <zorcore/Guid.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace SS = zorcontrolsurfacehost::StringSuite;

namespace {

struct Key {
    std::int64_t first, second;
    friend bool operator<(const Key& a, const Key& b) noexcept
    {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }
};

const zorcore::ImmutableString& Text()
{
    static const auto text = zorcore::ImmutableString::CreateDynamic("Time display 00:01:02:03");
    return text;
}

// A registry holds some live handles while plug-ins run; measure against a populated map.
constexpr int kResident = 1000;

void BM_Floor_UnlockedMapRoundTrip(benchmark::State& state)
{
    std::map<Key, zorcore::ImmutableString> map;
    const auto text = zorcore::ImmutableString::CreateDynamic("Time display 00:01:02:03 t0");
    for (int i = 0; i < kResident; ++i) {
        const auto id = zorcore::Guid::CreateUnique();
        Key k;
        std::memcpy(&k, id.Bytes().data(), sizeof k);
        map.emplace(k, Text());
    }
    for (auto _ : state) {
        const auto id = zorcore::Guid::CreateUnique();
        Key k;
        std::memcpy(&k, id.Bytes().data(), sizeof k);
        map.emplace(k, text);
        auto it = map.find(k);
        zorcore::ImmutableString out = it->second;
        map.erase(it);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_UnlockedMapRoundTrip);

void BM_Registry_AllocateFindAndDeallocate(benchmark::State& state)
{
    // Each plug-in thread holds live texts of its own and registers texts of its own, as it
    // would in use; with more threads the registry as a whole holds more.
    std::vector<MIRVASDK_String> resident(kResident);
    for (MIRVASDK_String& h : resident)
        SS::Allocate(Text(), h);
    const auto text = zorcore::ImmutableString::CreateDynamic("Time display 00:01:02:03 t" +
                                                              std::to_string(state.thread_index()));
    for (auto _ : state) {
        MIRVASDK_String h;
        SS::Allocate(text, h);
        zorcore::ImmutableString out;
        benchmark::DoNotOptimize(SS::FindAndDeallocate(h, out));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    for (const MIRVASDK_String& h : resident)
        SS::Deallocate(h);
}
BENCHMARK(BM_Registry_AllocateFindAndDeallocate)->Threads(1)->Threads(8)->Threads(16)->UseRealTime();

// The same round trip through one map behind one lock: what the registry would be without
// its shards.
void BM_Baseline_MutexMapRoundTrip(benchmark::State& state)
{
    static std::mutex mutex;
    static std::map<Key, zorcore::ImmutableString> map;
    const auto newKey = [] {
        const auto id = zorcore::Guid::CreateUnique();
        Key k;
        std::memcpy(&k, id.Bytes().data(), sizeof k);
        return k;
    };
    std::vector<Key> resident(kResident);
    for (Key& k : resident) {
        k = newKey();
        std::lock_guard<std::mutex> lock(mutex);
        map.emplace(k, Text());
    }
    const auto text = zorcore::ImmutableString::CreateDynamic("Time display 00:01:02:03 t" +
                                                              std::to_string(state.thread_index()));
    for (auto _ : state) {
        const Key k = newKey();
        {
            std::lock_guard<std::mutex> lock(mutex);
            map.emplace(k, text);
        }
        zorcore::ImmutableString out;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = map.find(k);
            out = it->second;
            map.erase(it);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    std::lock_guard<std::mutex> lock(mutex);
    for (const Key& k : resident)
        map.erase(k);
}
BENCHMARK(BM_Baseline_MutexMapRoundTrip)->Threads(1)->Threads(8)->Threads(16)->UseRealTime();

void BM_Suite_CopyToUTF8String_32Chars(benchmark::State& state)
{
    const MIRVASDK_StringSuite1& suite = *SS::GetStringSuiteTable();
    const char* text = "Channel 12 Fader -6.0 dB  Mute X"; // 32 characters
    MIRVASDK_String h;
    suite.AllocateFromUTF8(reinterpret_cast<const MIRVASDK_U8*>(text), &h);
    MIRVASDK_U8 buffer[64];
    for (auto _ : state) {
        MIRVASDK_U32 length = sizeof buffer;
        benchmark::DoNotOptimize(suite.CopyToUTF8String(&h, buffer, &length));
        benchmark::DoNotOptimize(buffer);
    }
    suite.DisposeString(&h);
}
BENCHMARK(BM_Suite_CopyToUTF8String_32Chars);

} // namespace
