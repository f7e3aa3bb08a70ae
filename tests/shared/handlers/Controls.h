#pragma once

#include "FakeLayer.h"
#include "TObject.h"

#include <string>

class TButton : public TObject {
public:
    TNotifyEvent OnClick;
    // A click by the user.
    void Click() { fakelayer::dispatch(OnClick, this); }
};

class TLabel : public TObject {
public:
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption) { caption_ = caption; }

private:
    std::string caption_;
};

class TBevel : public TObject {};

// The selected entry is set by the test; empty when none is selected.
class TFileListBox : public TObject {
public:
    TNotifyEvent OnDblClick;
    std::string FileName() const { return selected_; }
    void select(const std::string& fileName) { selected_ = fileName; }
    // A double-click by the user.
    void DblClick() { fakelayer::dispatch(OnDblClick, this); }

private:
    std::string selected_;
};

class TDirectoryListBox : public TObject {};
class TFilterComboBox : public TObject {};

class TDriveComboBox : public TObject {
public:
    void setFileManagerIni(const std::string& wincmdIni) { fileManagerIni_ = wincmdIni; }
    const std::string& fileManagerIni() const { return fileManagerIni_; }

private:
    std::string fileManagerIni_;
};
