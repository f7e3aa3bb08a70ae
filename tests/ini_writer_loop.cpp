// A writer for the crash and race trials of both systems: writes two values
// into one key of an INI file by turns, without end or for TURNS writes, and
// reports each finished write with one byte on standard output, so that a
// test can kill it at any moment and know how far it got.
//
//   ini_writer_loop FILE SECTION KEY VALUE VALUE [TURNS]

#include "IniEngine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s FILE SECTION KEY VALUE VALUE [TURNS]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const unsigned long turns = argc == 7 ? std::strtoul(argv[6], nullptr, 10) : 0;
    try {
        for (unsigned long turn = 0; turns == 0 || turn < turns; ++turn) {
            ini::writeString(file, argv[2], argv[3], argv[4 + turn % 2]);
            if (std::fputc('+', stdout) == EOF || std::fflush(stdout) != 0)
                return 1; // the test has gone
        }
        return 0;
    } catch (const ini::WriteError& error) {
        // Any exit but the kill tells the test the write itself failed.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
