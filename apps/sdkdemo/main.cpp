// A first embedding: bind the application's suite broker, publish the string suite, and let
// a plug-in-side caller written in C round-trip text through it.
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>

#include <cstdio>
#include <string>

extern "C" int plugin_side_round_trip(const PKBasicSuite* basic, const char* text);

int main(int argc, char** argv)
{
    namespace csh = zorcontrolsurfacehost;
    const std::string text = argc > 1 ? argv[1] : "Transport \xE2\x96\xB6 Mixe\xC3\xBC \xF0\x9F\x8E\xB9";

    const PKResult bound = csh::BindSuiteBroker(PKBroker_GetBasicSuite());
    std::printf("host: bound the suite broker (result %d)\n", static_cast<int>(bound));
    if (!csh::GetSuitesSuite())
        return 1;
    csh::RegisterStringSuite();
    std::printf("host: published \"%s\" version 1.1\n", kMIRVASDK_StringSuite);

    const int failed = plugin_side_round_trip(csh::GetBasicSuite(), text.c_str());

    std::printf("host: %zu string handle(s) left registered\n", csh::StringSuite::RegisteredCount());
    std::printf("%s\n", failed ? "round trip FAILED" : "round trip OK");
    return failed;
}
