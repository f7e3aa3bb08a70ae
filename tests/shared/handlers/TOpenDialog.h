#pragma once

#include "TObject.h"

#include <string>

// Runs from the layer's script: each run takes the next scripted answer.
class TOpenDialog : public TObject {
public:
    enum TOpenOption { ofAllowMultiSelect = 0x1 };

    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const std::string& InitialDir() const { return initialDir_; }
    void setInitialDir(const std::string& folder) { initialDir_ = folder; }
    int Options() const { return options_; }
    void setOptions(int options) { options_ = options; }
    const std::string& Filter() const { return filter_; }
    void setFilter(const std::string& filter) { filter_ = filter; }
    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }

    // True when a file was chosen; FileName is then that file. A cancel
    // leaves FileName as it was.
    bool Execute();

private:
    std::string title_;
    std::string initialDir_;
    int options_ = 0;
    std::string filter_;
    std::string fileName_;
};
