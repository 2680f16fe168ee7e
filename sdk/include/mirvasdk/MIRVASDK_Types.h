/*
 * Control-surface plug-in ABI: scalar types, result codes, the string handle and the
 * object references. Plain C11; compiles unchanged as C++.
 *
 * Every function on the interface uses the platform's standard C calling convention.
 * Every width here is exact on every platform.
 */
#ifndef MIRVASDK_TYPES_H
#define MIRVASDK_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
#define MIRVASDK_EXTERN_C_BEGIN extern "C" {
#define MIRVASDK_EXTERN_C_END }
#define MIRVASDK_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define MIRVASDK_EXTERN_C_BEGIN
#define MIRVASDK_EXTERN_C_END
#define MIRVASDK_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

MIRVASDK_EXTERN_C_BEGIN

typedef uint8_t MIRVASDK_U8;
typedef uint32_t MIRVASDK_U32;
typedef int32_t MIRVASDK_I32;
typedef float MIRVASDK_F32;

/* 0 is false, 1 is true. The host always passes exactly 0 or 1. */
typedef MIRVASDK_U8 MIRVASDK_Boolean;
#define MIRVASDK_False ((MIRVASDK_Boolean)0)
#define MIRVASDK_True ((MIRVASDK_Boolean)1)

/* Every suite function returns one of these. Four-character codes are packed big-endian
 * (first character in the most significant byte). A result that came from the application
 * or from a plug-in is passed on unchanged; the host never translates result codes. */
typedef MIRVASDK_I32 MIRVASDK_Result;

#define MIRVASDK_Success ((MIRVASDK_Result)0)
/* '!IMP': a host interface method the application did not override. */
#define MIRVASDK_Unimplemented ((MIRVASDK_Result)0x21494D50)
/* 'Parm': a required pointer is null, an input handle is not registered where that matters,
 * or a wrapper has no plug-in object. */
#define MIRVASDK_BadParameter ((MIRVASDK_Result)0x5061726D)
/* 'stnf': a string handle is not (or no longer) registered. */
#define MIRVASDK_StringNotFound ((MIRVASDK_Result)0x73746E66)
/* 'sbts': the caller's buffer is too small; the needed length has been written back. */
#define MIRVASDK_StringBufferTooSmall ((MIRVASDK_Result)0x73627473)
/* Memory ran out while registering a string (0xFFFFFF6C as a 32-bit pattern). */
#define MIRVASDK_OutOfMemory ((MIRVASDK_Result)-148)
/* 'Idle': from the two tick entries only. Success, and the device's ticks will have nothing
 * to do until it calls a host suite entry or the host calls one of its entries. A host may
 * skip ticks meanwhile (a device in a process of its own saves a round trip each) or treat
 * it as 0 and keep ticking, which costs next to nothing in process. */
#define MIRVASDK_Idle ((MIRVASDK_Result)0x49646C65)

MIRVASDK_STATIC_ASSERT(MIRVASDK_Unimplemented == 558452048, "'!IMP'");
MIRVASDK_STATIC_ASSERT(MIRVASDK_BadParameter == 1348563565, "'Parm'");
MIRVASDK_STATIC_ASSERT(MIRVASDK_StringNotFound == 1937010278, "'stnf'");
MIRVASDK_STATIC_ASSERT(MIRVASDK_StringBufferTooSmall == 1935832179, "'sbts'");
MIRVASDK_STATIC_ASSERT(MIRVASDK_Idle == 1231318117, "'Idle'");
MIRVASDK_STATIC_ASSERT((uint32_t)MIRVASDK_OutOfMemory == 0xFFFFFF6Cu, "out of memory is -148");

/*
 * String handle: 16 opaque bytes naming a text held by the host's string registry.
 * Copy it by value; two copies name the same text. 16 bytes the registry never wrote
 * name no string. Text is stored once per handle as UTF-8 and can be read as UTF-8 or
 * UTF-16 through "MIRVASDK StringSuite".
 *
 * Who registers, who disposes:
 *  - host passes a string into a plug-in function (in handle): the host registers before
 *    the call and disposes right after it returns, whatever the result. Copy the text out
 *    during the call if you need it later.
 *  - plug-in returns a string to the host (out handle): the plug-in registers into the
 *    host's out handle; when the call returned 0 the host takes the text and disposes it.
 *  - plug-in passes a string into a host suite function (in handle): the plug-in registers
 *    and disposes; the host only reads it.
 *  - host suite function returns a string to the plug-in (out handle): the host registers
 *    only when the result is 0; the plug-in disposes it with DisposeString.
 */
typedef struct MIRVASDK_String {
    int64_t words[2];
} MIRVASDK_String;

MIRVASDK_STATIC_ASSERT(sizeof(MIRVASDK_String) == 16, "a string handle is 16 bytes");

/*
 * Object references. Opaque; always used as pointers and passed as the first argument of
 * every suite entry of their channel. Host references are the addresses of the host's
 * interface objects; the host does not test them, so pass back only what it gave you.
 * Plug-in references are never dereferenced by the host.
 */
typedef struct MIRVASDK_ControlSurfaceHost MIRVASDK_ControlSurfaceHost;
typedef struct MIRVASDK_ControlSurfaceHostTransport MIRVASDK_ControlSurfaceHostTransport;
typedef struct MIRVASDK_ControlSurfaceHostMixer MIRVASDK_ControlSurfaceHostMixer;
typedef struct MIRVASDK_ControlSurfaceHostCommand MIRVASDK_ControlSurfaceHostCommand;
typedef struct MIRVASDK_ControlSurfaceHostMarker MIRVASDK_ControlSurfaceHostMarker;

typedef struct MIRVASDK_ControlSurface MIRVASDK_ControlSurface;
typedef struct MIRVASDK_ControlSurfaceTransport MIRVASDK_ControlSurfaceTransport;
typedef struct MIRVASDK_ControlSurfaceMixer MIRVASDK_ControlSurfaceMixer;
typedef struct MIRVASDK_ControlSurfaceMarker MIRVASDK_ControlSurfaceMarker;
typedef struct MIRVASDK_ControlSurfaceCommand MIRVASDK_ControlSurfaceCommand;

/* The plug-in instance made by CreateInstance: first argument of every plug-in suite entry. */
typedef struct MIRVASDK_ControlSurfacePluginInstance MIRVASDK_ControlSurfacePluginInstance;

/* A native window handle (the parent of a plug-in's settings dialog). */
typedef struct MIRVASDK_PlatformWindow MIRVASDK_PlatformWindow;

/* Suite numbering helper: every table counts in whole function pointers. */
typedef void (*MIRVASDK_AnyFunction)(void);
#define MIRVASDK_SUITE_ENTRIES(table) (sizeof(table) / sizeof(MIRVASDK_AnyFunction))

MIRVASDK_EXTERN_C_END

#endif
