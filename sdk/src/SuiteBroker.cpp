#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <zorcontrolsurfacehost/StringSuite.h>

namespace zorcontrolsurfacehost {

namespace {
// Written on the initialising thread before any plug-in runs, then only read.
const PKBasicSuite* basicSuite = nullptr;
const PKSuitesSuite2* suitesSuite = nullptr;
} // namespace

PKResult BindSuiteBroker(const PKBasicSuite* basic)
{
    basicSuite = basic;
    // Cleared first so that neither a missing basic suite nor a refused acquisition leaves the
    // suites suite of an earlier binding behind: loading then stops instead of handing modules
    // a null basic suite beside a stale registration suite.
    suitesSuite = nullptr;
    if (!basic)
        return PK_BadParameter;
    const void* table = nullptr;
    const PKResult result = basic->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &table);
    suitesSuite = static_cast<const PKSuitesSuite2*>(table);
    return result;
}

const PKBasicSuite* GetBasicSuite()
{
    return basicSuite;
}

const PKSuitesSuite2* GetSuitesSuite()
{
    return suitesSuite;
}

void RegisterHostSuite(const char* name, const void* table)
{
    if (!suitesSuite)
        return;
    PKSuiteRef* suiteRef = nullptr;
    (void)suitesSuite->AddSuite(nullptr, nullptr, name, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor, table,
                                &suiteRef);
}

void RegisterStringSuite()
{
    RegisterHostSuite(kMIRVASDK_StringSuite, StringSuite::GetStringSuiteTable());
}

PKResult AcquirePluginSuite(PKSuiteList* suiteList, const char* name, const void** outTable)
{
    if (!suitesSuite)
        return PK_BadParameter;
    return suitesSuite->AcquireSuite(suiteList, name, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor,
                                     outTable);
}

PKResult ReleasePluginSuite(PKSuiteList* suiteList, const char* name)
{
    if (!suitesSuite)
        return PK_BadParameter;
    return suitesSuite->ReleaseSuite(suiteList, name, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor);
}

} // namespace zorcontrolsurfacehost
