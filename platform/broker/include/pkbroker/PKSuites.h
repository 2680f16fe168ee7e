/*
 * The application's suite broker, as a plug-in sees it: a thread-safe catalogue of function
 * tables kept under a name and two version numbers. C ABI, usable from C11 and C++.
 *
 * A null suite list means the broker's global list, where the host publishes its suites.
 * A plug-in allocates a list of its own, adds its suites there and hands the list to the
 * host, which acquires the plug-in's suites from it.
 *
 * Threads: every entry of both tables may be called from any thread, at any time after the
 * plug-in received the basic suite.
 * Ownership: the broker copies names; a table stays the publisher's and must stay valid
 * while it is published. An acquisition is balanced by a release of the same list, name and
 * versions; acquiring writes the table pointer only on success.
 *
 * The application's own functions (the basic suite's source, counters for tests) are in
 * <pkbroker/PKBroker.h>; plug-ins need only this header.
 */
#ifndef PKBROKER_PKSUITES_H
#define PKBROKER_PKSUITES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t PKResult;

#define PK_Success 0
#define PK_SuiteNotFound ((PKResult)0x21535549)  /* '!SUI' */
#define PK_BadParameter ((PKResult)0x5061726D)   /* 'Parm' */
#define PK_OutOfMemory ((PKResult)-108)
#define PK_SuiteListInUse ((PKResult)0x21555345) /* '!USE': freeing a list with acquired suites */

typedef struct PKSuiteList PKSuiteList;  /* opaque; null = the global list */
typedef struct PKPlugin PKPlugin;        /* opaque owner tag of a registration; may be null */
typedef struct PKSuiteRef PKSuiteRef;    /* opaque record of one registration */

/* The broker's entry object, handed to the host and on to every plug-in module (the first
 * argument of EntryPoint). Valid until the process ends. */
typedef struct PKBasicSuite {
    /* 1. Acquires a suite of the global list by name and major version; the minor version
     *    is the newest one published. Writes *suite only on success (PK_SuiteNotFound,
     *    PK_BadParameter for a null name or out pointer). */
    PKResult (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    /* 2. Balances one AcquireSuite. */
    PKResult (*ReleaseSuite)(const char* name, int32_t version);
} PKBasicSuite;

#define kPKSuitesSuite "PK Suites Suite"
#define kPKSuitesSuiteVersion 2

/* "PK Suites Suite" version 2, from the basic suite's AcquireSuite. */
typedef struct PKSuitesSuite2 {
    /* 1. Makes an empty suite list owned by the caller. */
    PKResult (*AllocateSuiteList)(PKSuiteList** outList);
    /* 2. Frees a list made by entry 1, with every registration in it. Refused with
     *    PK_SuiteListInUse (nothing freed) while suites of it are acquired. */
    PKResult (*FreeSuiteList)(PKSuiteList* list);
    /* 3. Publishes a table under name and versions in the list (null: global). A later
     *    AddSuite of the same name and versions replaces the table. The table must stay
     *    valid while it is published; the broker copies the name. outRef may be null. */
    PKResult (*AddSuite)(PKSuiteList* list, PKPlugin* plugin, const char* name, int32_t majorVersion,
                         int32_t minorVersion, const void* table, PKSuiteRef** outRef);
    /* 4. Looks a table up by name and exact versions; writes *table only on success. */
    PKResult (*AcquireSuite)(PKSuiteList* list, const char* name, int32_t majorVersion, int32_t minorVersion,
                             const void** table);
    /* 5. Balances one AcquireSuite of the same list, name and versions. */
    PKResult (*ReleaseSuite)(PKSuiteList* list, const char* name, int32_t majorVersion, int32_t minorVersion);
} PKSuitesSuite2;

/*
 * Typed acquisition. C converts no `const T**` to `const void**`, so the raw entries need a
 * temporary; these take the address of the caller's own table pointer and write it only on
 * success:
 *
 *     const PKSuitesSuite2* suites = NULL;
 *     if (PKAcquireSuitesSuite(basicSuite, &suites) != PK_Success) ...
 *     const MySuite1* mine = NULL;
 *     PK_ACQUIRE_SUITE(suites, NULL, "My Suite", 1, 1, &mine);
 *     PK_ACQUIRE_BASIC_SUITE(basicSuite, "My Suite", 1, &mine);
 *
 * The two macros refuse to compile when its last argument is not the address of an
 * object pointer.
 */
static inline PKResult PKAcquireSuitesSuite(const PKBasicSuite* basic, const PKSuitesSuite2** outSuites)
{
    const void* table = NULL;
    PKResult result;
    if (!basic || !outSuites)
        return PK_BadParameter;
    result = basic->AcquireSuite(kPKSuitesSuite, kPKSuitesSuiteVersion, &table);
    if (result == PK_Success)
        *outSuites = (const PKSuitesSuite2*)table;
    return result;
}

/* What PK_ACQUIRE_SUITE expands to; outTable is the address of an object pointer. The
 * pointer is written with memcpy, so no `const void*` lvalue aliases the caller's `const T*`. */
static inline PKResult PKAcquireSuiteTable(const PKSuitesSuite2* suites, PKSuiteList* list, const char* name,
                                           int32_t majorVersion, int32_t minorVersion, void* outTable)
{
    const void* table = NULL;
    PKResult result;
    if (!suites || !outTable)
        return PK_BadParameter;
    result = suites->AcquireSuite(list, name, majorVersion, minorVersion, &table);
    if (result == PK_Success)
        memcpy(outTable, &table, sizeof table);
    return result;
}

/* The same through the basic suite (global list, newest minor version of a major one). */
static inline PKResult PKAcquireBasicSuiteTable(const PKBasicSuite* basic, const char* name, int32_t version,
                                                void* outTable)
{
    const void* table = NULL;
    PKResult result;
    if (!basic || !outTable)
        return PK_BadParameter;
    result = basic->AcquireSuite(name, version, &table);
    if (result == PK_Success)
        memcpy(outTable, &table, sizeof table);
    return result;
}

/* The sizeof term only makes the compiler check that outTablePtr points at a pointer to a
 * complete type (forgetting the & fails to compile); it adds nothing at run time. */
#define PK_ACQUIRE_SUITE(suites, list, name, majorVersion, minorVersion, outTablePtr)                               \
    PKAcquireSuiteTable((suites), (list), (name), (majorVersion), (minorVersion),                                 \
                        (void*)((outTablePtr) + 0 * sizeof(**(outTablePtr))))
#define PK_ACQUIRE_BASIC_SUITE(basic, name, version, outTablePtr)                                                   \
    PKAcquireBasicSuiteTable((basic), (name), (version), (void*)((outTablePtr) + 0 * sizeof(**(outTablePtr))))

#ifdef __cplusplus
}
#endif

#endif
