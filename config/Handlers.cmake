# The window's handlers for the settings file, the WINCMD.INI location and the
# icon library installation belong to the window class built in ui/.
# They define members of TForm1, so they are compiled into its target: a library
# of their own and the window's would each need the other.
set(tolvane_config ${PROJECT_SOURCE_DIR}/config)
target_sources(tolvane_form PRIVATE
    ${tolvane_config}/WcIniLocation.cpp
    ${tolvane_config}/IconLibInstall.cpp)
target_include_directories(tolvane_form PRIVATE ${tolvane_config})
target_link_libraries(tolvane_form PUBLIC tolvane_settings tolvane_ini
                                   PRIVATE tolvane_filemanager)
