#pragma once

// The per-user copies that Windows keeps of files in system folders for the
// programs it virtualizes. The file manager, an old 32-bit program without a
// manifest, is one of them: when it may not write its WINCMD.INI in such a
// folder, Windows gives it a copy in the user's VirtualStore, made from the
// file at its first write, and from then on it reads the copy. Tolvane is not
// virtualized (its manifest asks to run as the invoker), so it finds and
// writes that copy itself.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace virtualstore {

// This process's account and the desktop's, where they differ: "Run as
// administrator" with another account's credentials gives the process that
// account, while the file manager on the desktop reads the desktop user's
// copies. Each is the name the system gives it, else its SID.
struct OtherAccount {
    std::string process;
    std::string desktop;
};

// The folders whose files Windows virtualizes, and the local application
// data, whose VirtualStore folder holds the copies, of the user whose file
// manager reads them: the desktop's; empty when it cannot be found.
struct Folders {
    std::vector<std::string> virtualized;
    std::string localAppData;
    std::optional<OtherAccount> otherAccount = std::nullopt;
};

// Where Windows keeps the user's copy of `file`: the VirtualStore folder in
// the local application data, then the path without its drive
// ("C:\Windows\wincmd.ini" gives "...\VirtualStore\Windows\wincmd.ini").
// None when no virtualized folder holds `file`: another drive, a network
// share, a folder whose name only begins like one, the VirtualStore itself.
// Letter case is ignored, as Windows ignores it; the path keeps its own.
std::optional<std::string> copyPathOf(const std::string& file, const Folders& folders);

// The folders as this system names them: the Windows folder, both Program
// Files folders and ProgramData; the local application data of the
// desktop's user (taken to be this process's without a shell window).
Folders systemFolders();

// Whether this process may write `file` through the INI engine: the system
// lets it open the file for writing, or make it when it is missing. A file
// that another program holds open, or one in a missing folder, is writable
// still: only the system's access rules make the file manager's writes go to
// a copy.
bool mayWrite(const std::string& file);

// The files to write so that a file manager using `wcIni` reads the new
// value, wherever Windows sends its reads and writes, in the order to write
// them: `wcIni` when this process may write it, and the user's copy when
// there is one or when Windows would make one at the file manager's write,
// which is then made now from `wcIni`. The copy is found from the file's
// final path, through SUBST drives, junctions and 8.3 spellings. Throws
// ini::WriteError naming the copy when the copy cannot be made, and naming
// `wcIni` and both accounts, before anything is written, when the process
// runs as another account than the desktop's and may not reach the copy
// the desktop's file manager would read.
std::vector<std::string> filesToWrite(const std::string& wcIni, const Folders& folders,
                                      const std::function<bool(const std::string&)>& mayWrite);

} // namespace virtualstore
