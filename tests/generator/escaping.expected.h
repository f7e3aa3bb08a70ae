// Generated from escaping.ui by UiToWin32.cmake: edit the .ui, not this file.
#pragma once

#include "TForm.h"
#include "TLabel.h"

namespace Ui {

class TTestForm {
public:
    TLabel* Note = nullptr;

    void setupUi(TForm* Window) {
        Window->setName("Window");
        Window->setCaption("Bjørn's \"tool\" in C:\\Tools\\");
        Note = Window->Own<TLabel>();
        Note->setName("Note");
        Note->setCaption("tab\tline\nbell\0077 <> éé 😀 <raw & \"kept\">");
        Note->setAccessibleName("  spaces kept  ");
    }
};

} // namespace Ui
