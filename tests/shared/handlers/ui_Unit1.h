#pragma once

// The window description's generated form, as this layer makes it: the
// controls of Unit1.ui that the handlers reach, owned by the window.

#include "Controls.h"
#include "TForm.h"
#include "TOpenDialog.h"

namespace Ui {

class TForm1 {
public:
    TOpenDialog* IniOpen1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label3 = nullptr;
    TFileListBox* FileListBox1 = nullptr;
    TDirectoryListBox* DirectoryListBox1 = nullptr;
    TFilterComboBox* FilterComboBox1 = nullptr;
    TDriveComboBox* DriveComboBox1 = nullptr;

    void setupUi(TForm* form) {
        IniOpen1 = form->Own<TOpenDialog>();
        Label1 = form->Own<TLabel>();
        Button1 = form->Own<TButton>();
        Label3 = form->Own<TLabel>();
        FileListBox1 = form->Own<TFileListBox>();
        DirectoryListBox1 = form->Own<TDirectoryListBox>();
        FilterComboBox1 = form->Own<TFilterComboBox>();
        DriveComboBox1 = form->Own<TDriveComboBox>();
    }
};

} // namespace Ui
