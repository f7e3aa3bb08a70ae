#pragma once

// What the window description sets on the open-file dialog and its handlers
// read back: the same on every layer, which adds its caption and Execute().

#include <string>
#include <vector>

class OpenDialogProperties {
public:
    enum TFileEditStyle { fsEdit, fsComboBox };
    enum TOpenOption { ofAllowMultiSelect = 0x1 };

    const std::string& InitialDir() const { return initialDir_; }
    void setInitialDir(const std::string& folder) { initialDir_ = folder; }

    int Options() const { return options_; }
    void setOptions(int options) { options_ = options; }

    // Pairs of description and pattern, separated by "|": "WINCMD.INI file|wincmd.ini".
    const std::string& Filter() const { return filter_; }
    void setFilter(const std::string& filter) { filter_ = filter; }

    TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
    void setFileEditStyle(TFileEditStyle style) { fileEditStyle_ = style; }

    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }

    // Every file of the last choice, in the order the dialog reports them.
    const std::vector<std::string>& Files() const { return files_; }

protected:
    std::string initialDir_;
    int options_ = 0;
    std::string filter_;
    TFileEditStyle fileEditStyle_ = fsEdit;
    std::string fileName_;
    std::vector<std::string> files_;
};
