/* A plug-in whose EntryPoint lost an argument: the ABI's prototype must refuse it. */
#include <mirvasdk/MIRVASDK.h>

MIRVASDK_EXPORT_ENTRYPOINT MIRVASDK_Result EntryPoint(const PKBasicSuite* basicSuite, MIRVASDK_I32 major,
                                                      MIRVASDK_I32 minor, MIRVASDK_ControlSurfacePluginFuncs* outFuncs)
{
    (void)basicSuite;
    (void)major;
    (void)minor;
    (void)outFuncs;
    return MIRVASDK_Success;
}
