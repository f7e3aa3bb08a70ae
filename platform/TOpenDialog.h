#pragma once

// The open-file dialog: a modal dialog of our own, so that every point of its
// behaviour holds on any desktop.
//
// It starts in InitialDir (taken at the moment it runs; "./" is the process's
// current directory) with FileName offered as the starting name. It lists the
// folders of its current folder (hidden ones too) and the files that match
// the chosen file type, letter case ignored. Several files can be chosen at
// once when Options hold ofAllowMultiSelect. A typed name is accepted whether
// or not the file or its folder exists; relative names are taken from the
// dialog's current folder; a typed name of an existing folder opens it. A
// read-only check box is shown; its state is not used.
//
// After a choice, FileName is the full path of the first file chosen; after a
// cancel it keeps its previous value. File names are byte strings.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class DialogEntryModel;

class TOpenDialog : public QDialog {
    Q_OBJECT

public:
    enum TFileEditStyle { fsEdit, fsComboBox };
    enum TOpenOption { ofAllowMultiSelect = 0x1 };

    explicit TOpenDialog(QWidget* parent = nullptr);
    ~TOpenDialog() override;

    QString Title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }

    const std::string& InitialDir() const { return initialDir_; }
    void setInitialDir(const std::string& folder) { initialDir_ = folder; }

    int Options() const { return options_; }
    void setOptions(int options) { options_ = options; }

    // Pairs of description and pattern, separated by "|": "WINCMD.INI file|wincmd.ini".
    QString Filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }

    TFileEditStyle FileEditStyle() const { return fileEditStyle_; }
    void setFileEditStyle(TFileEditStyle style) { fileEditStyle_ = style; }

    const std::string& FileName() const { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }

    // Runs the dialog modally; true when files were chosen, false on cancel.
    bool Execute();

    // The folder the dialog shows while it runs.
    const std::string& CurrentFolder() const { return folder_; }

private:
    // (members of the implementation's choosing)
    std::string initialDir_;
    int options_ = 0;
    QString filter_;
    TFileEditStyle fileEditStyle_ = fsEdit;
    std::string fileName_;
    std::string folder_;
};
