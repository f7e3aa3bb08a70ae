# How the file manager names an icon library: under Wine on Linux, the
# system's own paths on Windows.
if(WIN32)
    set(tolvane_file_manager_path windows/FileManagerPath.cpp)
    set(tolvane_file_manager_libraries)
else()
    set(tolvane_file_manager_path posix/FileManagerPath.cpp)
    set(tolvane_file_manager_libraries tolvane_wine)
endif()

# The window's handlers for the settings file, the WINCMD.INI location and the
# icon library installation belong to the window class built in ui/.
set(tolvane_config ${PROJECT_SOURCE_DIR}/config)
target_sources(tolvane_form PRIVATE
    ${tolvane_config}/WcIniLocation.cpp
    ${tolvane_config}/IconLibInstall.cpp
    ${tolvane_config}/FileManagerPath.h
    ${tolvane_config}/${tolvane_file_manager_path})
target_include_directories(tolvane_form PRIVATE ${tolvane_config})
target_link_libraries(tolvane_form PUBLIC tolvane_settings tolvane_ini
                                   PRIVATE ${tolvane_file_manager_libraries})
