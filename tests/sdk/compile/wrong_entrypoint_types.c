/* The right number of arguments, but the host identifier as a signed 64-bit value. */
#include <mirvasdk/MIRVASDK.h>

MIRVASDK_EXPORT_ENTRYPOINT MIRVASDK_Result EntryPoint(const PKBasicSuite* basicSuite, MIRVASDK_I32 major,
                                                      MIRVASDK_I32 minor, long long hostID,
                                                      MIRVASDK_ControlSurfacePluginFuncs* outFuncs)
{
    (void)basicSuite;
    (void)major;
    (void)minor;
    (void)hostID;
    (void)outFuncs;
    return MIRVASDK_Success;
}
