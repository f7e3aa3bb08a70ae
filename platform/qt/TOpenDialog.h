#pragma once

// The open-file dialog: a modal dialog of our own, so that every point of its
// behaviour holds on any desktop.
//
// It starts in InitialDir (taken at the moment it runs; "./" is the working
// folder, sys::workingFolder) with FileName offered as the starting name. It lists the
// folders of its current folder (hidden ones too) and the files that match
// the chosen file type, letter case ignored. Several files can be chosen at
// once when Options hold ofAllowMultiSelect. A typed name is accepted whether
// or not the file or its folder exists; relative names are taken from the
// dialog's current folder; a typed name of an existing folder opens it. A
// name is found as Windows finds it: where no entry of exactly that name
// exists but one differs from it in letter case alone, that one is meant, in
// every folder along the path too (filenames::resolvePathLetterCase). "~" or
// "~/" at the start of a typed name is the home folder. A read-only check box
// is shown; its state is not used.
//
// After a choice, FileName is the full path of the first file chosen and Files
// the full paths of all of them; after a cancel both keep their previous
// values. File names are byte strings.

#include "FileNames.h"
#include "OpenDialogProperties.h"
#include "TObject.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QToolButton;
class DialogEntryModel;

class TOpenDialog : public QDialog, public TObject, public OpenDialogProperties {
    Q_OBJECT

public:
    explicit TOpenDialog(QWidget* parent = nullptr);
    ~TOpenDialog() override;

    std::string Title() const { return windowTitle().toStdString(); }
    void setTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

    // Runs the dialog modally; true when files were chosen, false on cancel.
    bool Execute();

    // The folder the dialog shows while it runs.
    const std::string& CurrentFolder() const { return folder_; }

private:
    void buildWidgets();
    void applyFileEditStyle();
    void loadFileTypes();
    void chooseFileType(int index);
    bool goTo(const std::string& folder, bool reportFailure = true);
    bool reload();
    void showLookIn();
    void writeSelectionToEdit();
    void openEntry(const QModelIndex& index);
    void openChosen();
    void applyTypedPattern(const std::string& path);
    void offer(const QString& text, std::vector<std::string> names);
    void acceptNames(const std::vector<std::string>& names);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::string folder_;

    // The mask of each file type, and the one the list shows now (a typed
    // wildcard name replaces the chosen type's).
    std::vector<filenames::FileMask> typeMasks_;
    filenames::FileMask mask_;

    // What the name edit was last given by the program rather than typed,
    // with the byte-exact names it stands for; names the text cannot carry
    // back (bytes that are not UTF-8) survive as long as the text is unchanged.
    QString offeredText_;
    std::vector<std::string> offeredNames_;

    DialogEntryModel* model_ = nullptr;
    QComboBox* lookIn_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QListView* fileView_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* nameCombo_ = nullptr;
    QComboBox* fileType_ = nullptr;
    QCheckBox* readOnly_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
