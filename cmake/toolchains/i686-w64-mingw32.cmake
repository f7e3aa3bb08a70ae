# 32-bit Windows, the program's own target. Built only: no 32-bit code runs on
# the build machines, so its tests run in the 64-bit build of the same source.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOLVANE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
