#pragma once

// The open-file dialog: our own rather than the desktop's, so that what a Windows user
// expects of it (names of files not made yet, several files, any letter case) holds anywhere.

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
