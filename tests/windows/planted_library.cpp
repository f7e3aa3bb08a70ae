// A library that does nothing, copied by the start-up test under the names of
// the system's libraries into the folders a user's program runs from: loaded,
// it shows in the program's list of modules.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
    return TRUE;
}
