# Turns the main window's description into the same window on plain Qt
# widgets, for the start-up benchmark's baseline:
#
#   cmake -DUI=ui/Unit1.ui -DOUTPUT=build/bench/PlainForm.ui -P bench/PlainForm.cmake
#
# Each class of our layer becomes the Qt class it extends, as the
# description's <customwidgets> say (TLabel a QLabel, TFileListBox a
# QListView, TForm a QWidget, ...), and the properties that only our layer
# knows are left out: they are the description's own, named in upper case
# (BorderStyle, Mask, FileList, ...), where every property of Qt's starts in
# lower case. Geometry, texts, fonts, the icon and everything else of Qt's
# stay as written, so that uic makes the same controls, in the same order and
# font, straight with the toolkit. The description is never copied by hand.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED UI OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "Usage: cmake -DUI=<file.ui> -DOUTPUT=<plain.ui> -P PlainForm.cmake")
endif()

file(READ "${UI}" description)

# The class each of our classes extends.
set(classPair "<class>([A-Za-z0-9_]+)</class>[ \t\r\n]*<extends>([A-Za-z0-9_]+)</extends>")
string(REGEX MATCHALL "${classPair}" pairs "${description}")
if(NOT pairs)
    message(FATAL_ERROR "${UI}: no <customwidget> names the Qt class it extends")
endif()
foreach(pair IN LISTS pairs)
    string(REGEX MATCH "${classPair}" pair "${pair}")
    string(REPLACE "<widget class=\"${CMAKE_MATCH_1}\"" "<widget class=\"${CMAKE_MATCH_2}\""
           description "${description}")
endforeach()
string(REGEX REPLACE "[ \t]*<customwidgets>.*</customwidgets>[ \t]*\n" "" description
       "${description}")

# Our layer's own properties, each written on one line of the description.
string(REGEX REPLACE "[ \t]*<property name=\"[A-Z][^\"]*\">[^\n]*</property>[ \t]*\n" ""
       description "${description}")
if(description MATCHES "<property name=\"[A-Z]")
    message(FATAL_ERROR "${UI}: a property of our layer spans several lines;"
                        " the baseline cannot leave it out")
endif()
if(description MATCHES "<widget class=\"T[A-Z]")
    message(FATAL_ERROR "${UI}: a widget class of our layer has no <customwidget> entry")
endif()

# Written only when changed, so that an unchanged description rebuilds nothing.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL description)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${description}")
