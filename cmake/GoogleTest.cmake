# GoogleTest for the tests that run on both systems, built from Debian's
# source package (googletest) with the project's own compiler: the same
# framework on Linux and, through MinGW, on Windows, where the tests run under
# the cross-compiling emulator (Wine).

set(TOLVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${TOLVANE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest source in ${TOLVANE_GOOGLETEST_SOURCE}: "
                        "run scripts/install-deps.sh (Debian package googletest)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its headers are the system's to us: our warnings are not theirs to meet.
add_subdirectory(${TOLVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

include(GoogleTest)

# A GoogleTest program, each of its tests a ctest test of its own named
# "<program>.<suite>.<test>", found when the tests run (so that a Windows
# program is asked through the emulator, not at build time), each with a
# time bound.
function(tolvane_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 TEST "" "TIMEOUT" "SOURCES;LIBRARIES;PROPERTIES")
    if(NOT TEST_TIMEOUT)
        set(TEST_TIMEOUT 60)
    endif()
    add_executable(${name} ${TEST_SOURCES})
    target_link_libraries(${name} PRIVATE tolvane_gtest_main GTest::gtest tolvane_warnings
                                          ${TEST_LIBRARIES})
    gtest_discover_tests(${name}
        TEST_PREFIX ${name}.
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        NO_PRETTY_VALUES
        PROPERTIES TIMEOUT ${TEST_TIMEOUT} ${TEST_PROPERTIES})
endfunction()
