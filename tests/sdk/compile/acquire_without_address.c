/* PK_ACQUIRE_SUITE given the table pointer instead of its address must not compile. */
#include <mirvasdk/MIRVASDK.h>

const MIRVASDK_StringSuite1* Acquire(const PKSuitesSuite2* suites);

const MIRVASDK_StringSuite1* Acquire(const PKSuitesSuite2* suites)
{
    const MIRVASDK_StringSuite1* strings = NULL;
    (void)PK_ACQUIRE_SUITE(suites, NULL, kMIRVASDK_StringSuite, 1, 1, strings);
    return strings;
}
