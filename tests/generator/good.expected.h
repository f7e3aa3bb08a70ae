// Generated from good.ui by UiToWin32.cmake: edit the .ui, not this file.
#pragma once

#include "TForm.h"
#include "TBevel.h"
#include "TLabel.h"
#include "TButton.h"
#include "FileControls.h"
#include "TOpenDialog.h"

namespace Ui {

// The pointers are null until setupUi runs. Nothing here deletes the objects, which come from
// Window->Own.
class TTestForm {
public:
    TBevel* Frame = nullptr;
    TLabel* Caption = nullptr;
    TButton* Go = nullptr;
    TDriveComboBox* Drives = nullptr;
    TDirectoryListBox* Folders = nullptr;
    TFileListBox* Files = nullptr;
    TFilterComboBox* Types = nullptr;
    TOpenDialog* Ask = nullptr;

    // Call it once per object: a second call would create another set of controls and overwrite
    // the pointers to the first.
    void setupUi(TForm* Window) {
        Window->setName("Window");
        Window->setClientSize(200, 120);
        Window->setCaption("Fixture & co");
        Window->setFont(TFont{"Tahoma", 8, false});
        Window->setBorderStyle(TForm::bsSingle);
        Window->setBorderIcons(TForm::biSystemMenu | TForm::biMinimize);
        Window->setPosition(TForm::poScreenCenter);
        Frame = Window->Own<TBevel>();
        Frame->setName("Frame");
        // Bounds are left, top, width, height: Frame spans the client width of 200 and ends at 40,
        // above the lists that start at 44.
        Frame->setBounds(0, 0, 200, 40);
        Frame->setAccessibleName("Frame");
        Caption = Window->Own<TLabel>();
        Caption->setName("Caption");
        Caption->setBounds(4, 4, 60, 13);
        Caption->setCaption("Path:");
        Caption->setFont(TFont{"Tahoma", 8, true});
        Caption->setAutoSize(false);
        Caption->setWordWrap(true);
        Caption->setTransparent(true);
        Go = Window->Own<TButton>();
        Go->setName("Go");
        Go->setBounds(4, 20, 50, 17);
        Go->setCaption("Go...");
        Go->setAccessibleDescription("Goes");
        Drives = Window->Own<TDriveComboBox>();
        Drives->setName("Drives");
        Drives->setBounds(4, 96, 90, 19);
        Folders = Window->Own<TDirectoryListBox>();
        Folders->setName("Folders");
        Folders->setBounds(4, 44, 90, 48);
        Folders->setItemHeight(16);
        Files = Window->Own<TFileListBox>();
        Files->setName("Files");
        Files->setBounds(100, 44, 90, 48);
        Files->setMask("*.icl");
        Files->setItemHeight(13);
        Types = Window->Own<TFilterComboBox>();
        Types->setName("Types");
        // Ends at 96 + 21 = 117, inside the client height of 120.
        Types->setBounds(100, 96, 90, 21);
        Types->setFilter("Icons (*.icl)|*.icl");
        // Creating the dialog shows nothing until Execute runs it, so it gets no bounds.
        Ask = Window->Own<TOpenDialog>();
        Ask->setName("Ask");
        // The dialog starts out with fsEdit, so this call leaves the style as it was.
        Ask->setFileEditStyle(TOpenDialog::fsEdit);

        // The links, once every control exists.
        Drives->setDirList(Folders);
        // Right after Folders was created this would have passed null, because Files is made
        // later.
        Folders->setFileList(Files);
        Types->setFileList(Files);
    }
};

} // namespace Ui
