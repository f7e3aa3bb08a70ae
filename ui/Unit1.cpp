#include "Unit1.h"

#include "ui_Unit1.h"

TForm1::TForm1(QWidget* parent)
    : TForm(parent) {
    Ui::TForm1 description;
    description.setupUi(this);
    IniOpen1 = description.IniOpen1;
    Label1 = description.Label1;
    Button1 = description.Button1;
    Label3 = description.Label3;
    FileListBox1 = description.FileListBox1;
    DirectoryListBox1 = description.DirectoryListBox1;
    FilterComboBox1 = description.FilterComboBox1;
    DriveComboBox1 = description.DriveComboBox1;
    Bevel1 = description.Bevel1;
    Label2 = description.Label2;
    Bevel2 = description.Bevel2;
    Label4 = description.Label4;
    Label5 = description.Label5;
    Label6 = description.Label6;
    Label7 = description.Label7;
    Label8 = description.Label8;
    Bevel3 = description.Bevel3;
    Label10 = description.Label10;
    Bevel4 = description.Bevel4;
    Loaded();

    Bind(Button1, &TButton::clicked, &TForm1::Button1Click);
    Bind(FileListBox1, &TFileListBox::DblClick, &TForm1::FileListBox1DblClick);
    DoCreate(&TForm1::FormCreate);
}

TForm1::~TForm1() = default;
