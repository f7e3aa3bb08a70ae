# Fails when a Windows program imports a DLL that Windows does not bring:
#
#   cmake -DOBJDUMP=<triplet>-objdump -DPROGRAM=<file.exe> -P CheckImports.cmake
#
# The program is one file that runs from any folder; a MinGW runtime DLL
# (libwinpthread-1.dll, libstdc++-6.dll, libgcc_s_*.dll) among its imports
# means it was linked without -static and would not start elsewhere.

cmake_minimum_required(VERSION 3.25)

# The system's own DLLs that the program and the MinGW runtime call.
set(system_dlls
    advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 oleacc oleaut32 psapi
    shell32 shlwapi user32 uxtheme version)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
    RESULT_VARIABLE status OUTPUT_VARIABLE headers ERROR_VARIABLE error)
if(NOT status EQUAL 0)
    message(FATAL_ERROR " ${OBJDUMP} could not read ${PROGRAM}: ${error}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(imports STREQUAL "")
    message(FATAL_ERROR " ${PROGRAM} imports no DLL at all: ${OBJDUMP} read it wrongly")
endif()
set(foreign "")
foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    # The API sets of Windows 10 count as the system's too.
    if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
        list(APPEND foreign "${dll}")
    endif()
endforeach()
if(NOT foreign STREQUAL "")
    list(JOIN foreign ", " foreign)
    message(FATAL_ERROR " ${PROGRAM} imports ${foreign}, which Windows does not bring: link it statically")
endif()
