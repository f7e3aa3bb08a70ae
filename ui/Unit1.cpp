#include "Unit1.h"

#include <functional>

TForm1::TForm1() {
    setupUi(this);
    Loaded();

    // Bound by hand, never by the handlers' names.
    Button1->OnClick = std::bind_front(&TForm1::Button1Click, this);
    FileListBox1->OnDblClick = std::bind_front(&TForm1::FileListBox1DblClick, this);
    OnCreate = std::bind_front(&TForm1::FormCreate, this);
    DoCreate();
}

TForm1::~TForm1() = default;
