#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace hosttest {

namespace {

std::mutex logMutex;
std::vector<std::string> logLines;
std::map<std::string, int> outstanding;

const PKSuitesSuite2* RealSuites()
{
    const void* table = nullptr;
    PKBroker_GetBasicSuite()->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &table);
    return static_cast<const PKSuitesSuite2*>(table);
}

void Append(std::string line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(std::move(line));
}

PKResult RecAllocate(PKSuiteList** outList)
{
    return RealSuites()->AllocateSuiteList(outList);
}
PKResult RecFree(PKSuiteList* list)
{
    return RealSuites()->FreeSuiteList(list);
}
PKResult RecAdd(PKSuiteList* list, PKPlugin* plugin, const char* name, int32_t major, int32_t minor,
                const void* table, PKSuiteRef** outRef)
{
    return RealSuites()->AddSuite(list, plugin, name, major, minor, table, outRef);
}
PKResult RecAcquire(PKSuiteList* list, const char* name, int32_t major, int32_t minor, const void** table)
{
    const PKResult result = RealSuites()->AcquireSuite(list, name, major, minor, table);
    if (list) {
        Append("broker Acquire " + std::string(name) + " " + std::to_string(major) + " " + std::to_string(minor));
        if (result == PK_Success)
            ++outstanding[name];
    }
    return result;
}
PKResult RecRelease(PKSuiteList* list, const char* name, int32_t major, int32_t minor)
{
    if (list) {
        Append("broker Release " + std::string(name) + " " + std::to_string(major) + " " + std::to_string(minor));
        --outstanding[name];
    }
    return RealSuites()->ReleaseSuite(list, name, major, minor);
}
const PKSuitesSuite2 kRecordingSuites = {RecAllocate, RecFree, RecAdd, RecAcquire, RecRelease};

PKResult RecBasicAcquire(const char* name, int32_t version, const void** suite)
{
    if (std::string(name) == kPKSuitesSuite && version == kPKSuitesSuiteVersion) {
        *suite = &kRecordingSuites;
        return PK_Success;
    }
    return PKBroker_GetBasicSuite()->AcquireSuite(name, version, suite);
}
PKResult RecBasicRelease(const char* name, int32_t version)
{
    return PKBroker_GetBasicSuite()->ReleaseSuite(name, version);
}
const PKBasicSuite kRecordingBasic = {RecBasicAcquire, RecBasicRelease};

} // namespace

std::vector<std::string>& Log()
{
    return logLines;
}

void ClearLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.clear();
}

std::vector<std::string> LinesWith(const std::string& text)
{
    std::vector<std::string> out;
    for (const auto& line : logLines)
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

std::size_t CountLines(const std::string& text)
{
    return LinesWith(text).size();
}

long IndexOf(const std::string& text)
{
    for (std::size_t i = 0; i < logLines.size(); ++i)
        if (logLines[i].find(text) != std::string::npos)
            return static_cast<long>(i);
    return -1;
}

const PKBasicSuite* RecordingBasicSuite()
{
    return &kRecordingBasic;
}

void BindRecordingBroker()
{
    zorcontrolsurfacehost::BindSuiteBroker(&kRecordingBasic);
    zorcontrolsurfacehost::RegisterStringSuite();
}

int OutstandingPluginAcquisitions()
{
    int total = 0;
    for (const auto& [name, count] : outstanding)
        total += count;
    return total;
}

std::filesystem::path FixturePath(const std::string& name)
{
    const char* dir = std::getenv("ZOR_FIXTURE_DIR");
    return std::filesystem::path(dir ? dir : ".") / (name + ".mcsrf");
}

zorcore::UString U(const std::filesystem::path& path)
{
    return zorcore::UTF8to16(path.string());
}

zorcore::UString U(const char* utf8)
{
    return zorcore::UTF8to16(utf8);
}

TempDir::TempDir() : scratch_("zorhost"), path_(scratch_.Path())
{
    if (!scratch_.Made())
        throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() = default;

std::filesystem::path TempDir::AddModule(const std::string& fixture, const std::string& fileName) const
{
    const auto target = path_ / fileName;
    // A new file, never rewritten in place: the old one may be mapped in this process.
    std::filesystem::remove(target);
    std::filesystem::copy_file(FixturePath(fixture), target);
    return target;
}

} // namespace hosttest

// The fixture modules find this with dlsym on the whole process and send every line here.
extern "C" __attribute__((visibility("default"))) void ZorFixtureLogSink(const char* line)
{
    hosttest::Append(line);
}

#include "RegistryTestSupport.h"

#include <fstream>
#include <iterator>

namespace hosttest {

std::filesystem::path SettingsPath(const std::filesystem::path& prefs)
{
    return prefs / "ControlSurface" / "ControlSurfaceSettings.xml";
}

void WriteSettings(const std::filesystem::path& prefs, const zorcore::PropList& list)
{
    std::filesystem::create_directories(SettingsPath(prefs).parent_path());
    zorcore::SavePropList(list, zorcore::File(U(SettingsPath(prefs))));
}

zorcore::PropList ReadSettings(const std::filesystem::path& prefs)
{
    std::ifstream in(SettingsPath(prefs), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return zorcore::ReadPropList(text.data(), text.size());
}

} // namespace hosttest
