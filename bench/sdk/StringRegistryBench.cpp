// String registry costs, beside an unlocked std::map with the same key type as the floor.
#include <zorcontrolsurfacehost/StringSuite.h>

#include <zorcore/Guid.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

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
    static std::vector<MIRVASDK_String> resident;
    if (state.thread_index() == 0 && resident.empty())
        for (int i = 0; i < kResident; ++i) {
            MIRVASDK_String h;
            SS::Allocate(Text(), h);
            resident.push_back(h);
        }
    // Each plug-in thread registers texts of its own, as it would in use.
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
}
BENCHMARK(BM_Registry_AllocateFindAndDeallocate)->Threads(1)->Threads(8)->UseRealTime();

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
