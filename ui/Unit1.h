#pragma once

#include "TForm.h"
#include "TIniFile.h"
#include "TObject.h"
#include "ui_Unit1.h"

#include <memory>
#include <string>

// The program's one window: it sets which icon library the file manager
// uses. Its controls come from the window description Unit1.ui, whose
// generated form gives them as members (IniOpen1, Label3, FileListBox1, ...);
// its behaviour lies wholly in the three handlers below.
class TForm1 : public TForm, public Ui::TForm1 {
public:
    // Loads the controls, binds the handlers to their events and runs FormCreate.
    TForm1();
    ~TForm1() override;

    // "Change...": asks for WINCMD.INI again and remembers the choice.
    void Button1Click(TObject* Sender);
    // Installs the double-clicked icon library into WINCMD.INI.
    void FileListBox1DblClick(TObject* Sender);
    // Prepares the WINCMD.INI dialog and finds WINCMD.INI, asking on a first run.
    void FormCreate(TObject* Sender);

    // Where WINCMD.INI lies, for a look from outside (tests); empty until known.
    const std::string& wcIniPath() const { return WcIniPath; }

private:
    // Writes `path` as the remembered location of WINCMD.INI.
    void rememberWcIniPath(const std::string& path);

    // The full path of WINCMD.INI as the user last chose it; empty until known.
    std::string WcIniPath;
    // The settings file, open for one read or one write at a time.
    std::unique_ptr<TIniFile> SettingsIni;
};
