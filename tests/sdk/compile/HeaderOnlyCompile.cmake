# cmake -DCOMPILER=cc -DSTAGE=dir -DHEADERS="inc1;inc2" -DSOURCE=file.c -DMODE=build|fail
#       [-DOUTPUT=module.mcsrf] [-DEXPECT=regex] -P HeaderOnlyCompile.cmake
#
# Copies the public header folders (each folder itself) into one include folder, as an installed SDK lays them
# out, and compiles SOURCE against that folder alone, as strict C11 with warnings as errors.
# MODE build links a module; MODE fail passes only when compiling fails with a diagnostic
# that matches EXPECT (a wrong signature must be refused, not merely warned about).
foreach(var COMPILER STAGE HEADERS SOURCE MODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HeaderOnlyCompile: ${var} not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${STAGE}/include)
foreach(dir IN LISTS HEADERS)
  file(COPY ${dir} DESTINATION ${STAGE}/include)
endforeach()

set(flags -std=c11 -pedantic-errors -Wall -Wextra -Werror -fPIC -fvisibility=hidden
          -I${STAGE}/include)
if(MODE STREQUAL "build")
  execute_process(COMMAND ${COMPILER} ${flags} -shared -o ${OUTPUT} ${SOURCE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a plug-in built from the installed headers alone failed:\n${out}")
  endif()
elseif(MODE STREQUAL "fail")
  execute_process(COMMAND ${COMPILER} ${flags} -fsyntax-only ${SOURCE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${SOURCE} compiled, but the headers must refuse it")
  endif()
  if(DEFINED EXPECT AND NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "${SOURCE} failed for another reason than expected (${EXPECT}):\n${out}")
  endif()
  message(STATUS "refused as expected: ${SOURCE}")
else()
  message(FATAL_ERROR "HeaderOnlyCompile: unknown MODE ${MODE}")
endif()
