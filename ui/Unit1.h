#pragma once

#include "FileControls.h"
#include "TBevel.h"
#include "TButton.h"
#include "TForm.h"
#include "TIniFile.h"
#include "TLabel.h"
#include "TOpenDialog.h"

#include <memory>
#include <string>

// The program's one window: it sets which icon library the file manager
// uses. Its controls come from the window description Unit1.ui; its
// behaviour lies wholly in the three handlers below.
class TForm1 : public TForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, filled in when the window description is loaded; the
    // window owns them.
    TOpenDialog* IniOpen1;
    TLabel* Label1;
    TButton* Button1;
    TLabel* Label3;
    TFileListBox* FileListBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFilterComboBox* FilterComboBox1;
    TDriveComboBox* DriveComboBox1;
    TBevel* Bevel1;
    TLabel* Label2;
    TBevel* Bevel2;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TBevel* Bevel3;
    TLabel* Label10;
    TBevel* Bevel4;

    // "Change...": asks for WINCMD.INI again and remembers the choice.
    void Button1Click(QObject* Sender);
    // Installs the double-clicked icon library into WINCMD.INI.
    void FileListBox1DblClick(QObject* Sender);
    // Prepares the WINCMD.INI dialog and finds WINCMD.INI, asking on a first run.
    void FormCreate(QObject* Sender);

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
