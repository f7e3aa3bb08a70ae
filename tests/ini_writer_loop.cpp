// A writer for the crash trials: writes two values into one key of an INI
// file by turns, without end, and reports each finished write with one byte
// on standard output, so that the test can kill it at any moment and know
// how far it got.
//
//   ini_writer_loop FILE SECTION KEY VALUE VALUE

#include "IniEngine.h"

#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FILE SECTION KEY VALUE VALUE\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    try {
        for (unsigned long turn = 0;; ++turn) {
            ini::writeString(file, argv[2], argv[3], argv[4 + turn % 2]);
            if (::write(STDOUT_FILENO, "+", 1) != 1)
                return 1; // the test has gone
        }
    } catch (const ini::WriteError& error) {
        // Any exit but the kill tells the test the write itself failed.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
