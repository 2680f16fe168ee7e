/* What a plug-in does with strings, in C: find the string suite through the broker by name,
 * register text, read it back in both encodings, dispose it. */
#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKSuites.h>

#include <stdio.h>
#include <stdlib.h>

static int Fail(const char* step, MIRVASDK_Result result)
{
    printf("plug-in: %s failed with result %d\n", step, (int)result);
    return 1;
}

int plugin_side_round_trip(const PKBasicSuite* basic, const char* text)
{
    const void* table = NULL;
    const PKSuitesSuite2* suites = NULL;
    const MIRVASDK_StringSuite1* strings = NULL;
    MIRVASDK_String handle;
    MIRVASDK_U32 bytes = 0, units = 0;
    MIRVASDK_Result r;
    MIRVASDK_U8* utf8;
    uint16_t* utf16;
    MIRVASDK_U32 i;

    if (basic->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &table) != PK_Success)
        return Fail("acquiring \"" kPKSuitesSuite "\"", -1);
    suites = (const PKSuitesSuite2*)table;
    if (suites->AcquireSuite(NULL, kMIRVASDK_StringSuite, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor,
                             &table) != PK_Success)
        return Fail("acquiring \"" kMIRVASDK_StringSuite "\"", -1);
    strings = (const MIRVASDK_StringSuite1*)table;
    printf("plug-in: acquired \"%s\" version 1.1\n", kMIRVASDK_StringSuite);

    if ((r = strings->AllocateFromUTF8((const MIRVASDK_U8*)text, &handle)) != MIRVASDK_Success)
        return Fail("AllocateFromUTF8", r);
    printf("plug-in: registered \"%s\"\n", text);

    (void)strings->CopyToUTF8String(&handle, NULL, &bytes);
    (void)strings->CopyToUTF16String(&handle, NULL, &units);
    printf("plug-in: needs %u bytes as UTF-8 and %u units as UTF-16 (terminator included)\n", (unsigned)bytes,
           (unsigned)units);

    utf8 = (MIRVASDK_U8*)malloc(bytes);
    utf16 = (uint16_t*)malloc(units * sizeof *utf16);
    if (!utf8 || !utf16)
        return Fail("malloc", MIRVASDK_OutOfMemory);
    if ((r = strings->CopyToUTF8String(&handle, utf8, &bytes)) != MIRVASDK_Success)
        return Fail("CopyToUTF8String", r);
    if ((r = strings->CopyToUTF16String(&handle, utf16, &units)) != MIRVASDK_Success)
        return Fail("CopyToUTF16String", r);
    printf("plug-in: read back \"%s\"; UTF-16 units:", (const char*)utf8);
    for (i = 0; i + 1 < units; ++i)
        printf(" %04X", (unsigned)utf16[i]);
    printf("\n");
    free(utf8);
    free(utf16);

    r = strings->DisposeString(&handle);
    printf("plug-in: DisposeString -> %d; again -> %d (%s)\n", (int)r, (int)strings->DisposeString(&handle),
           "'stnf', the handle is gone");
    suites->ReleaseSuite(NULL, kMIRVASDK_StringSuite, MIRVASDK_SuiteVersionMajor, MIRVASDK_SuiteVersionMinor);
    return 0;
}
