/*
 * The application's side of the suite broker: the functions that the embedding application
 * (and its tests) link against. Plug-ins never include this header: they get the broker's
 * basic suite as EntryPoint's first argument and need only <pkbroker/PKSuites.h>.
 */
#ifndef PKBROKER_PKBROKER_H
#define PKBROKER_PKBROKER_H

#include <pkbroker/PKSuites.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PKBROKER_API __attribute__((visibility("default")))

/* The process-wide broker's basic suite, to hand to the host library and on to modules. */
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
