# Turns the main window's description into the table of plain Win32 controls
# that the start-up benchmark's baseline (plain_window.cpp) makes, so that the
# baseline always has the window's own controls, places, captions and fonts:
#
#   cmake -DUI=ui/Unit1.ui -DOUTPUT=build/bench/windows/PlainControls.h -P PlainWindow.cmake
#
# Each control of the description becomes one row: its kind, caption, place
# and size in design pixels, bold or not, wrapped or not. A dialog has no
# window until it runs, so it has no row. A class this script does not know
# fails the build, rather than leaving a control out of the baseline.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED UI OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "Usage: cmake -DUI=<file.ui> -DOUTPUT=<header> -P PlainWindow.cmake")
endif()

set(kind_TBevel bevel)
set(kind_TLabel label)
set(kind_TButton button)
set(kind_TFileListBox list)
set(kind_TDirectoryListBox list)
set(kind_TFilterComboBox combo)
set(kind_TDriveComboBox combo)
set(kind_TOpenDialog "")

file(READ "${UI}" rest)
get_filename_component(uiName "${UI}" NAME)

# The text of a <string>, as C++ wide literal's contents.
function(literal out text)
    foreach(entity "lt;<" "gt;>" "quot;\"" "apos;'" "amp;&")
        string(REGEX MATCH "^([a-z]+;)(.)$" pair "${entity}")
        string(REPLACE "&${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" text "${text}")
    endforeach()
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(geometry "<rect><x>([0-9]+)</x><y>([0-9]+)</y><width>([0-9]+)</width><height>([0-9]+)</height></rect>")
set(rows "")
set(formDone FALSE)
while(TRUE)
    string(FIND "${rest}" "<widget class=\"" start)
    if(start EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${rest}" ${start} -1 rest)
    # The window's own element holds the controls, so its properties end
    # where the first control begins; a control's element ends at its
    # </widget>.
    string(SUBSTRING "${rest}" 1 -1 rest)
    if(formDone)
        string(FIND "${rest}" "</widget>" end)
    else()
        string(FIND "${rest}" "<widget class=\"" end)
    endif()
    string(SUBSTRING "<${rest}" 0 ${end} element)
    string(REGEX MATCH "^<widget class=\"([A-Za-z0-9_]+)\" name=\"([A-Za-z0-9_]+)\"" head
           "${element}")
    set(class ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(caption "")
    if(element MATCHES "<property name=\"(text|windowTitle)\"><string>([^<]*)</string>")
        literal(caption "${CMAKE_MATCH_2}")
    endif()
    if(NOT formDone)
        if(NOT element MATCHES "${geometry}")
            message(FATAL_ERROR "${UI}: the window ${name} has no geometry")
        endif()
        set(formWidth ${CMAKE_MATCH_3})
        set(formHeight ${CMAKE_MATCH_4})
        set(formCaption "${caption}")
        set(formDone TRUE)
        continue()
    endif()
    if(NOT DEFINED kind_${class})
        message(FATAL_ERROR "${UI}: ${name} is a ${class}, which the plain baseline cannot make")
    endif()
    if(kind_${class} STREQUAL "")
        continue()
    endif()
    if(NOT element MATCHES "${geometry}")
        message(FATAL_ERROR "${UI}: ${name} has no geometry")
    endif()
    set(bounds "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}")
    set(bold false)
    if(element MATCHES "<bold>true</bold>")
        set(bold true)
    endif()
    set(wrapped false)
    if(element MATCHES "<property name=\"wordWrap\"><bool>true</bool>")
        set(wrapped true)
    endif()
    string(APPEND rows "    {Kind::${kind_${class}}, L\"${caption}\", ${bounds}, ${bold}, ${wrapped}}, // ${name}\n")
endwhile()
if(rows STREQUAL "")
    message(FATAL_ERROR "${UI}: no controls found")
endif()

set(header "// Generated from ${uiName} by PlainWindow.cmake: the window's controls for the
// start-up benchmark's baseline, in the order of the description.
#pragma once

constexpr int formClientWidth = ${formWidth};
constexpr int formClientHeight = ${formHeight};
constexpr const wchar_t* formCaption = L\"${formCaption}\";

constexpr PlainControl plainControls[] = {
${rows}};
")
# Written only when changed, so that an unchanged description rebuilds nothing.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL header)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${header}")
