/*
 * "MIRVASDK StringSuite": the host's process-wide string registry, for plug-ins.
 * Acquire it in EntryPoint with PK_ACQUIRE_SUITE(suites, NULL, kMIRVASDK_StringSuite, 1, 1,
 * &stringSuite); the table stays valid until the process ends.
 *
 * Threads: every entry may be called from any thread, also concurrently; calls are
 * serialised by the registry's lock. There is no object reference.
 * Ownership: a handle you register (entries 2 and 4) is yours until you dispose it or hand
 * it to the host as an out handle with result 0 (the host then disposes it). A handle the
 * host gave you as an out handle is yours to dispose; one it passed in is the host's, valid
 * only during that call. Handles are never reused, so disposing twice is harmless
 * (StringNotFound).
 */
#ifndef MIRVASDK_STRINGSUITE_H
#define MIRVASDK_STRINGSUITE_H

#include <mirvasdk/MIRVASDK_Types.h>

MIRVASDK_EXTERN_C_BEGIN

#define kMIRVASDK_StringSuite "MIRVASDK StringSuite"
#define kMIRVASDK_StringSuiteVersion1 1

typedef struct MIRVASDK_StringSuite1 {
    /* 1. Removes a handle from the registry. 0; StringNotFound if it was not registered
     *    (or already disposed); BadParameter for a null pointer. */
    MIRVASDK_Result (*DisposeString)(const MIRVASDK_String* string);
    /* 2. Registers the UTF-8 text before the first NUL; the caller owns the new handle and
     *    disposes it. Malformed sequences are stored as U+FFFD. BadParameter for a null
     *    pointer (nothing registered); OutOfMemory (no handle written). */
    MIRVASDK_Result (*AllocateFromUTF8)(const MIRVASDK_U8* utf8, MIRVASDK_String* outString);
    /* 3. Copies the text as NUL-terminated UTF-8. *ioLength is the buffer's capacity in
     *    bytes; the needed size (bytes + 1) is always written back on 0 and on
     *    StringBufferTooSmall (buffer untouched). Ask for the size with *ioLength == 0.
     *    BadParameter for a null handle or length pointer, or a null buffer that would
     *    have been large enough (length unchanged). StringNotFound for an unknown handle. */
    MIRVASDK_Result (*CopyToUTF8String)(const MIRVASDK_String* string, MIRVASDK_U8* buffer, MIRVASDK_U32* ioLength);
    /* 4. As entry 2, for the 16-bit units before the first 0 unit. Lone surrogates are
     *    stored as U+FFFD. */
    MIRVASDK_Result (*AllocateFromUTF16)(const uint16_t* utf16, MIRVASDK_String* outString);
    /* 5. As entry 3, in UTF-16; sizes count 16-bit units (units + 1 for the 0 unit). */
    MIRVASDK_Result (*CopyToUTF16String)(const MIRVASDK_String* string, uint16_t* buffer, MIRVASDK_U32* ioLength);
} MIRVASDK_StringSuite1;

MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_StringSuite1) == 5, "string suite has 5 entries");

MIRVASDK_EXTERN_C_END

#endif
