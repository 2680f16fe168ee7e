/*
 * The application's suite broker: a thread-safe catalogue of function tables kept under
 * a name and two version numbers. C ABI, usable from C11 and C++.
 *
 * A null suite list means the broker's global list, where the host publishes its suites.
 * A plug-in allocates a list of its own, adds its suites there and hands the list to the
 * host, which acquires the plug-in's suites from it.
 */
#ifndef PKBROKER_PKSUITES_H
#define PKBROKER_PKSUITES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PKBROKER_API __attribute__((visibility("default")))

typedef int32_t PKResult;

#define PK_Success 0
#define PK_SuiteNotFound ((PKResult)0x21535549)  /* '!SUI' */
#define PK_BadParameter ((PKResult)0x5061726D)   /* 'Parm' */
#define PK_OutOfMemory ((PKResult)-108)
#define PK_SuiteListInUse ((PKResult)0x21555345) /* '!USE': freeing a list with acquired suites */

typedef struct PKSuiteList PKSuiteList;  /* opaque; null = the global list */
typedef struct PKPlugin PKPlugin;        /* opaque owner tag of a registration; may be null */
typedef struct PKSuiteRef PKSuiteRef;    /* opaque record of one registration */

/* The broker's entry object, handed to the host and on to every plug-in module. */
typedef struct PKBasicSuite {
    /* 1. Acquires a suite of the global list by name and major version; the minor version
     *    is the newest one published. Writes *suite only on success. */
    PKResult (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    /* 2. Balances one AcquireSuite. */
    PKResult (*ReleaseSuite)(const char* name, int32_t version);
} PKBasicSuite;

#define kPKSuitesSuite "PK Suites Suite"
#define kPKSuitesSuiteVersion 2

/* "PK Suites Suite" version 2. Every entry may be called from any thread. */
typedef struct PKSuitesSuite2 {
    /* 1. Makes an empty suite list owned by the caller. */
    PKResult (*AllocateSuiteList)(PKSuiteList** outList);
    /* 2. Frees a list made by entry 1, with every registration in it. Refused while
     *    suites of it are acquired. */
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

/* The application's side: the process-wide broker's basic suite. */
PKBROKER_API const PKBasicSuite* PKBroker_GetBasicSuite(void);

/* For tests and diagnostics: how many registrations the list holds (null: global), and the
 * outstanding acquisitions of one suite (-1 when it is not published). */
PKBROKER_API int32_t PKBroker_CountSuites(PKSuiteList* list);
PKBROKER_API int32_t PKBroker_AcquireCount(PKSuiteList* list, const char* name, int32_t majorVersion,
                                           int32_t minorVersion);
/* Forgets every registration of the global list (tests only: a process starts empty). */
PKBROKER_API void PKBroker_ResetGlobalList(void);

#ifdef __cplusplus
}
#endif

#endif
