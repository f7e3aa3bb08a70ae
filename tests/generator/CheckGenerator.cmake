# One run of the form generator (cmake/UiToWin32.cmake) on a fixture:
#
#   cmake -DGENERATOR=<script> -DFIXTURE=<file.ui> -DWORK=<folder> -DNAME=<row>
#         [-DREPLACE=<text> -DWITH=<text>]
#         (-DEXPECTED=<header> | -DEXPECT_MATCH=<regex> | -DEXPECT_ERROR=<regex>)
#         -P CheckGenerator.cmake
#
# REPLACE/WITH change the fixture first, so that each failure row is one small
# edit of a good description. EXPECTED is the whole header the run must write,
# EXPECT_MATCH a pattern it must hold; EXPECT_ERROR a pattern of the message
# with which the run must fail, leaving no header behind.

function(fail text)
    message(FATAL_ERROR " ${NAME}: ${text}")
endfunction()

file(READ "${FIXTURE}" description)
if(DEFINED REPLACE)
    string(FIND "${description}" "${REPLACE}" at)
    if(at EQUAL -1)
        fail("the fixture has no \"${REPLACE}\" to replace")
    endif()
    string(REPLACE "${REPLACE}" "${WITH}" description "${description}")
endif()
file(MAKE_DIRECTORY "${WORK}")
set(input "${WORK}/${NAME}.ui")
set(output "${WORK}/ui_${NAME}.h")
file(WRITE "${input}" "${description}")
file(REMOVE "${output}")

execute_process(
    COMMAND ${CMAKE_COMMAND} -DUI=${input} -DOUTPUT=${output} -P ${GENERATOR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(DEFINED EXPECT_ERROR)
    if(status EQUAL 0)
        fail("the generator accepted the description")
    endif()
    if(NOT err MATCHES "${EXPECT_ERROR}")
        fail("the generator failed with\n${err}\nwhere a message matching\n  ${EXPECT_ERROR}\nwas expected")
    endif()
    if(EXISTS "${output}" OR EXISTS "${output}.tmp")
        fail("the failed run left a header behind")
    endif()
    return()
endif()

if(NOT status EQUAL 0)
    fail("the generator failed:\n${err}")
endif()
file(READ "${output}" generated)
if(DEFINED EXPECTED)
    file(READ "${EXPECTED}" expected)
    if(NOT generated STREQUAL expected)
        fail("the header differs from ${EXPECTED}; it reads\n${generated}")
    endif()
endif()
if(DEFINED EXPECT_MATCH AND NOT generated MATCHES "${EXPECT_MATCH}")
    fail("the header holds nothing matching ${EXPECT_MATCH}; it reads\n${generated}")
endif()
