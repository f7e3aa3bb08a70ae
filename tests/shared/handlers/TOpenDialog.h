#pragma once

#include "OpenDialogProperties.h"
#include "TObject.h"

#include <string>

// Runs from the layer's script: each run takes the next scripted answer.
class TOpenDialog : public TObject, public OpenDialogProperties {
public:
    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

    // True when a file was chosen; FileName is then that file. A cancel
    // leaves FileName as it was.
    bool Execute();

private:
    std::string title_;
};
