/* A plug-in's view of the string suite, in plain C: only the ABI headers and the table. */
#include <mirvasdk/MIRVASDK.h>

#include <stdio.h>
#include <string.h>

#define CHECK(cond)                                                                     \
    do {                                                                                \
        if (!(cond)) {                                                                  \
            snprintf(failure, failureSize, "%s:%d: %s", __FILE__, __LINE__, #cond);   \
            return 1;                                                                   \
        }                                                                               \
    } while (0)

int c_plugin_string_round_trip(const MIRVASDK_StringSuite1* suite, char* failure, size_t failureSize)
{
    /* "Mixer" with U+00FC at the end: 5 characters, 6 UTF-8 bytes. */
    const MIRVASDK_U8 utf8[] = {'M', 'i', 'x', 'e', 0xC3, 0xBC, 0};
    MIRVASDK_String handle;
    MIRVASDK_String copy;
    MIRVASDK_U32 length = 0;
    MIRVASDK_U8 bytes[16];
    uint16_t units[16];

    CHECK(suite->AllocateFromUTF8(utf8, &handle) == MIRVASDK_Success);
    copy = handle; /* a handle is a plain 16-byte value */

    CHECK(suite->CopyToUTF8String(&copy, NULL, &length) == MIRVASDK_StringBufferTooSmall);
    CHECK(length == 7);
    CHECK(suite->CopyToUTF8String(&handle, bytes, &length) == MIRVASDK_Success);
    CHECK(memcmp(bytes, utf8, 7) == 0);

    length = 0;
    CHECK(suite->CopyToUTF16String(&handle, NULL, &length) == MIRVASDK_StringBufferTooSmall);
    CHECK(length == 6);
    length = 16;
    CHECK(suite->CopyToUTF16String(&handle, units, &length) == MIRVASDK_Success);
    CHECK(length == 6);
    CHECK(units[4] == 0x00FC && units[5] == 0);

    CHECK(suite->DisposeString(&handle) == MIRVASDK_Success);
    CHECK(suite->DisposeString(&copy) == MIRVASDK_StringNotFound);
    length = 16;
    CHECK(suite->CopyToUTF8String(&handle, bytes, &length) == MIRVASDK_StringNotFound);

    /* UTF-16 in, UTF-8 out, with a character outside the basic multilingual plane. */
    {
        const uint16_t astral[] = {'A', 0xD83C, 0xDFB9, 0};
        CHECK(suite->AllocateFromUTF16(astral, &handle) == MIRVASDK_Success);
        length = 0;
        CHECK(suite->CopyToUTF8String(&handle, NULL, &length) == MIRVASDK_StringBufferTooSmall);
        CHECK(length == 6);
        CHECK(suite->CopyToUTF8String(&handle, bytes, &length) == MIRVASDK_Success);
        CHECK(memcmp(bytes, "A\xF0\x9F\x8E\xB9", 6) == 0);
        CHECK(suite->DisposeString(&handle) == MIRVASDK_Success);
    }
    return 0;
}

/* Sizes as a C compiler lays them out, compared with C++ by the test. */
size_t c_sizeof_string_handle(void) { return sizeof(MIRVASDK_String); }
size_t c_sizeof_plugin_funcs(void) { return sizeof(MIRVASDK_ControlSurfacePluginFuncs); }
size_t c_entries_of_mixer_suite(void) { return MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMixerSuite1); }
