# zor_add_gtest(NAME SOURCES... [LIBS libs...] [LABELS labels...])
# Tests that run threads carry the label "threads"; the ThreadSanitizer build runs only those.
function(zor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  zor_target_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600
    ENVIRONMENT "ZOR_FIXTURE_DIR=${ZOR_FIXTURE_OUTPUT_DIRECTORY};ZOR_PLUGIN_DIR=${ZOR_PLUGIN_OUTPUT_DIRECTORY};ZOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
