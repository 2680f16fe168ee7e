# One sanitizer set per build tree; a report aborts the process so ctest sees a failure.
if(ZOR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
elseif(ZOR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown ZOR_SANITIZE value '${ZOR_SANITIZE}'")
endif()

# The sanitizers' suppressions for the system libraries we cannot build instrumented: a source
# that executables using those libraries compile in (once, however many paths bring it).
set(ZOR_SANITIZER_SUPPRESSIONS "")
if(NOT ZOR_SANITIZE STREQUAL "")
  set(ZOR_SANITIZER_SUPPRESSIONS
    "$<BUILD_INTERFACE:$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/sanitizer/SanitizerSuppressions.cpp>>")
endif()
