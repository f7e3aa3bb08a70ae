/*
 * Runs a modal dialog for choosing files, around three pieces of state: the folder shown, the mask
 * that filters its files, and the name text with the exact bytes behind it. Execute() builds the
 * controls once, sets the mask, lists a starting folder and enters the event loop. Each change of
 * folder goes through goTo(), which replaces the folder and the list only after a successful
 * listing. Names picked in the list or typed end in acceptNames(), which stores the resulting
 * paths and closes the dialog.
 */
#include "TOpenDialog.h"

#include "TCustomListBox.h"

#include "Folders.h"
#include "MessageBox.h"
#include "NameText.h"
#include "Paths.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

// The entries of one folder: its subfolders, then its matching files. Names
// stay the bytes the file system gave; they are decoded only to be shown.
class DialogEntryModel : public QAbstractListModel {
public:
    struct Entry {
        std::string name;
        bool folder = false;
    };

    DialogEntryModel(QIcon folderIcon, QIcon fileIcon, QObject* parent)
        : QAbstractListModel(parent)
        , folderIcon_(std::move(folderIcon))
        , fileIcon_(std::move(fileIcon)) {}

    // The reset tells the view to drop its indexes and selection, which belong to the old rows.
    // References handed out by entry() end here as well.
    void setEntries(std::vector<Entry> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }

    // A row outside the list makes at() throw std::out_of_range.
    const Entry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }

    // The list is flat: an entry has no children, so a valid parent has no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const Entry& shown = entry(index.row());
        if (role == Qt::DisplayRole)
            return displayName(shown.name);
        if (role == Qt::DecorationRole)
            return shown.folder ? folderIcon_ : fileIcon_;
        return {};
    }

private:
    std::vector<Entry> entries_;
    QIcon folderIcon_;
    QIcon fileIcon_;
};

namespace {

using Entry = DialogEntryModel::Entry;

// Folders first, then files, as the list shows them.
std::vector<Entry> entriesOf(filenames::FolderListing listing) {
    std::vector<Entry> entries;
    entries.reserve(listing.subfolders.size() + listing.files.size());
    // The listing was taken by value, so its names can be moved out instead of copied.
    for (std::string& name : listing.subfolders)
        entries.push_back({std::move(name), true});
    for (std::string& name : listing.files)
        entries.push_back({std::move(name), false});
    return entries;
}

// "." and ".." are resolved by the text alone: a path through a symbolic link
// stays the path the user took.
std::string normalisedPath(const std::string& path) {
    // "/home/a/../b/" becomes "/home/b/" and then, without its trailing slash, "/home/b". The size
    // test keeps the root from being cut down to nothing, and an empty path becomes "/".
    std::string normal = std::filesystem::path(path).lexically_normal().native();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal.empty() ? std::string("/") : normal;
}

// A name that starts with "/" stands alone and the folder is ignored; any other is joined to the
// folder before "." and ".." are folded.
std::string resolvedPath(const std::string& folder, const std::string& name) {
    return normalisedPath(name.starts_with('/') ? name : paths::childPath(folder, name));
}

// The file a name stands for on Windows, where letter case does not tell
// names apart: typing "wincmd.ini" must not make a second file beside
// "WINCMD.INI".
std::string foundPath(const std::string& folder, const std::string& name) {
    return filenames::resolvePathLetterCase(resolvedPath(folder, name));
}

// "~" and "~/..." start in the home folder, as in every Linux file dialog.
// "~user" stays a plain name: looking a user up may wait on a network
// directory while the dialog hangs.
std::string withHomeFolder(const std::string& name) {
    if (name == "~")
        return sys::homeFolder();
    if (name.starts_with("~/"))
        return paths::childPath(sys::homeFolder(), std::string_view(name).substr(2));
    return name;
}

bool hasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string::npos;
}

// One or more names in double quotes are that many names; text without a
// leading quote is one name, its inner spaces kept.
std::vector<std::string> parseTypedNames(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (!trimmed.startsWith('"'))
        return {fileSystemName(trimmed)};
    // Quoted and bare names may be mixed: "a b" c"d" gives the three names a b, c and d. A bare
    // name ends at white space or at the next quote, and an empty pair of quotes gives no name.
    std::vector<std::string> names;
    qsizetype at = 0;
    while (at < trimmed.size()) {
        if (trimmed[at].isSpace()) {
            ++at;
            continue;
        }
        qsizetype end = at;
        QString name;
        if (trimmed[at] == '"') {
            end = trimmed.indexOf('"', at + 1);
            // Without a closing quote the name runs to the end of the text. The step past the
            // quote below then leaves `end` one beyond the size, which the loop condition accepts
            // as finished.
            if (end < 0)
                end = trimmed.size();
            name = trimmed.mid(at + 1, end - at - 1);
            ++end;
        } else {
            while (end < trimmed.size() && !trimmed[end].isSpace() && trimmed[end] != '"')
                ++end;
            name = trimmed.mid(at, end - at);
        }
        if (!name.isEmpty())
            names.push_back(fileSystemName(name));
        at = end;
    }
    return names;
}

// The home folder is put in after the text is split, so it works for each name of a list, quoted
// ones included.
std::vector<std::string> typedNames(const QString& text) {
    std::vector<std::string> names = parseTypedNames(text);
    for (std::string& name : names)
        name = withHomeFolder(name);
    return names;
}

} // namespace

TOpenDialog::TOpenDialog(QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setSizeGripEnabled(true);
    resize(560, 380);
}

TOpenDialog::~TOpenDialog() = default;

// Must run once before any other method touches the controls, which the constructor does not
// create.
void TOpenDialog::buildWidgets() {
    model_ = new DialogEntryModel(style()->standardIcon(QStyle::SP_DirIcon),
                                  style()->standardIcon(QStyle::SP_FileIcon), this);

    auto* lookInLabel = new QLabel(tr("Look &in:"), this);
    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName("lookIn");
    // Long paths must not widen the dialog.
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookIn_->setMinimumContentsLength(20);
    lookInLabel->setBuddy(lookIn_);
    upButton_ = new QToolButton(this);
    upButton_->setObjectName("upButton");
    upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton_->setToolTip(tr("Up one level"));
    upButton_->setAccessibleName(upButton_->toolTip());

    fileView_ = new TCustomListBox(this);
    fileView_->setObjectName("fileView");
    fileView_->setAccessibleName(tr("Folders and files"));
    fileView_->setModel(model_);
    fileView_->setUniformItemSizes(true);
    fileView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter sees the list's keys before the list does, so that eventFilter() can take Enter
    // on a folder and Backspace.
    fileView_->installEventFilter(this);

    nameLabel_ = new QLabel(tr("File &name:"), this);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName("fileName");
    nameLabel_->setBuddy(nameEdit_);
    auto* typeLabel = new QLabel(tr("Files of &type:"), this);
    fileType_ = new QComboBox(this);
    fileType_->setObjectName("fileType");
    typeLabel->setBuddy(fileType_);
    readOnly_ = new QCheckBox(tr("Open as &read-only"), this);
    readOnly_->setObjectName("readOnly");

    openButton_ = new QPushButton(tr("&Open"), this);
    openButton_->setObjectName("openButton");
    // Enter in the name edit, or on a file in the list, reaches this button.
    openButton_->setDefault(true);
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName("cancelButton");
    if (auto* grip = findChild<QSizeGrip*>())
        grip->setAccessibleName(tr("Resize the dialog"));

    auto* lookInRow = new QHBoxLayout;
    lookInRow->addWidget(lookIn_, 1);
    lookInRow->addWidget(upButton_);
    grid_ = new QGridLayout(this);
    grid_->addWidget(lookInLabel, 0, 0);
    grid_->addLayout(lookInRow, 0, 1, 1, 2);
    grid_->addWidget(fileView_, 1, 0, 1, 3);
    grid_->addWidget(nameLabel_, 2, 0);
    grid_->addWidget(nameEdit_, 2, 1);
    grid_->addWidget(openButton_, 2, 2);
    grid_->addWidget(typeLabel, 3, 0);
    grid_->addWidget(fileType_, 3, 1);
    grid_->addWidget(cancelButton_, 3, 2);
    grid_->addWidget(readOnly_, 4, 1);
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(1, 1);

    // activated comes only from the user's choice, not from showLookIn() refilling the box. The
    // path is read from the item's data because the shown text may have been decoded in a way that
    // cannot be turned back into the same bytes.
    connect(lookIn_, &QComboBox::activated, this,
            [this](int index) { goTo(lookIn_->itemData(index).toByteArray().toStdString()); });
    connect(upButton_, &QToolButton::clicked, this, [this] { goTo(paths::parentFolder(folder_)); });
    connect(fileView_, &QListView::doubleClicked, this, &TOpenDialog::openEntry);
    // The selection model is made by setModel(), so this connection has to come after it.
    connect(fileView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TOpenDialog::writeSelectionToEdit);
    connect(fileType_, &QComboBox::currentIndexChanged, this, &TOpenDialog::chooseFileType);
    connect(openButton_, &QPushButton::clicked, this, &TOpenDialog::openChosen);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TOpenDialog::Execute() {
    // Built on first use: most starts of the program never show the dialog.
    if (!model_)
        buildWidgets();
    // The order of these steps matters: applyFileEditStyle() may replace the name edit that
    // offer() fills later, and loadFileTypes() sets the mask with which goTo() lists the first
    // folder.
    applyFileEditStyle();
    fileView_->setSelectionMode((options_ & ofAllowMultiSelect) != 0
                                    ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    loadFileTypes();
    // InitialDir is read now: "./" names the working folder of this moment,
    // the folder the browser shows.
    const std::string start =
        resolvedPath(sys::workingFolder(), initialDir_.empty() ? "." : initialDir_);
    // The starting folder, the working folder and the root are tried in turn without a message, so
    // a folder that has gone away does not greet the user with an error.
    if (!goTo(start, false) && !goTo(sys::workingFolder(), false))
        goTo("/", false);
    // The bytes of fileName_ go along with its text, so "Open" on the untouched text gives back
    // the same name. After an earlier choice this is a full path.
    offer(displayName(fileName_),
          fileName_.empty() ? std::vector<std::string>{} : std::vector<std::string>{fileName_});
    nameEdit_->selectAll();
    nameEdit_->setFocus();
    // On a first run the main window is not on screen yet to centre over.
    const QWidget* owner = parentWidget();
    // Both centres are measured from a top left corner, so their difference is where the dialog's
    // corner goes. With 560 by 380 on a free area of 1920 by 1080 at the origin, (959, 539) minus
    // (279, 189) gives (680, 350).
    if ((!owner || !owner->isVisible()) && screen())
        move(screen()->availableGeometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

void TOpenDialog::applyFileEditStyle() {
    const bool wantCombo = fileEditStyle_ == fsComboBox;
    // A field that already has the wanted form is kept, and with it the names a combo box has
    // gathered from earlier choices.
    if (wantCombo == (nameCombo_ != nullptr))
        return;
    // A combo box owns its edit, so each change of style makes a new one.
    auto* edit = new QLineEdit(this);
    edit->setObjectName("fileName");
    edit->setAccessibleName(tr("File name"));
    QWidget* field = edit;
    QComboBox* combo = nullptr;
    if (wantCombo) {
        combo = new QComboBox(this);
        combo->setObjectName("fileNameCombo");
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setLineEdit(edit);
        field = combo;
    }
    QWidget* old = nameCombo_ != nullptr ? static_cast<QWidget*>(nameCombo_) : nameEdit_;
    // replaceWidget() hands back the layout item of the old field, which the caller must delete.
    // That does not delete the widget, so the field goes separately; a combo box takes its edit
    // with it, and nameEdit_ must be set anew before it is used again.
    delete grid_->replaceWidget(old, field);
    delete old;
    nameEdit_ = edit;
    nameCombo_ = combo;
    nameLabel_->setBuddy(field);
    // A control made late comes last in the tab order, so the new field is put back between the
    // list and the file types.
    setTabOrder(fileView_, field);
    setTabOrder(field, fileType_);
}

void TOpenDialog::loadFileTypes() {
    // Filling the box moves its current index. With its signals blocked chooseFileType() stays out
    // of it, and the mask is set below without listing a folder.
    const QSignalBlocker blocker(fileType_);
    fileType_->clear();
    typeMasks_.clear();
    for (const filenames::FileType& type : filenames::splitFilter(filter_)) {
        fileType_->addItem(QString::fromStdString(type.description));
        // One mask for each item, in the same order, so that chooseFileType() can use the item's
        // index to find its mask.
        typeMasks_.emplace_back(type.mask);
    }
    fileType_->setCurrentIndex(0);
    mask_ = typeMasks_.empty() ? filenames::FileMask() : typeMasks_.front();
}

void TOpenDialog::chooseFileType(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= typeMasks_.size())
        return;
    mask_ = typeMasks_[static_cast<std::size_t>(index)];
    reload();
}

// Listing comes before any change: when it fails, folder_ and the entries stay as they were.
// Callers that want another mask must set mask_ first, since the listing uses it.
bool TOpenDialog::goTo(const std::string& folder, bool reportFailure) {
    filenames::FolderListing listing = filenames::listFolder(folder, mask_);
    if (listing.error != 0) {
        if (reportFailure)
            ShowUnreadableFolder(folder, listing.error);
        // The box may already show the folder that could not be opened, because choosing an entry
        // moves it; refilling it brings back the folder still listed.
        showLookIn();
        return false;
    }
    folder_ = folder;
    model_->setEntries(entriesOf(std::move(listing)));
    showLookIn();
    upButton_->setEnabled(folder_ != "/");
    return true;
}

bool TOpenDialog::reload() {
    return goTo(folder_);
}

void TOpenDialog::showLookIn() {
    const QSignalBlocker blocker(lookIn_);
    lookIn_->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    // The folder itself comes first and its ancestors follow, so "/home/a" is followed by "/home"
    // and "/". The loop ends once "/" is added, whatever parentFolder() gives for it, and an empty
    // folder_ adds nothing.
    for (std::string folder = folder_; !folder.empty(); folder = paths::parentFolder(folder)) {
        lookIn_->addItem(icon, displayName(folder), QByteArray::fromStdString(folder));
        if (folder == "/")
            break;
    }
    lookIn_->setCurrentIndex(0);
}

void TOpenDialog::writeSelectionToEdit() {
    std::vector<int> rows;
    for (const QModelIndex& index : fileView_->selectionModel()->selectedIndexes())
        if (!model_->entry(index.row()).folder)
            rows.push_back(index.row());
    // Choosing folders leaves the name that is being typed alone.
    if (rows.empty())
        return;
    // The selection may hold a row twice while the mouse still extends it.
    std::sort(rows.begin(), rows.end());
    // unique() drops only neighbouring duplicates, hence the sort: rows 4, 2, 4 become 2, 4. It
    // also puts the names in list order, not in the order they were selected.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> names;
    QStringList quoted;
    for (int row : rows) {
        names.push_back(model_->entry(row).name);
        quoted.push_back('"' + displayName(names.back()) + '"');
    }
    // Several names are written in the quoted form that parseTypedNames() splits, so the user can
    // edit the text and still get separate names.
    const QString text = names.size() == 1 ? displayName(names.front()) : quoted.join(' ');
    offer(text, std::move(names));
}

// The text and the names are a pair: openChosen() uses the names only while the edit still holds
// exactly this text. An empty list of names makes it read the text as typed.
void TOpenDialog::offer(const QString& text, std::vector<std::string> names) {
    nameEdit_->setText(text);
    offeredText_ = text;
    offeredNames_ = std::move(names);
}

void TOpenDialog::openEntry(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // This refers into the model's entries, which a successful goTo() replaces. The path is
    // therefore built from it before the call, and it must not be used afterwards.
    const Entry& chosen = model_->entry(index.row());
    if (chosen.folder)
        goTo(paths::childPath(folder_, chosen.name));
    else
        acceptNames({chosen.name});
}

// The cases are tried in order: no name, a pattern, a folder, and then files. Only the first name
// decides whether the text is a pattern or a folder; further names matter only when files are
// accepted.
void TOpenDialog::openChosen() {
    const QString text = nameEdit_->text();
    // Text the user has not touched stands for the exact names behind it.
    std::vector<std::string> names =
        text == offeredText_ && !offeredNames_.empty() ? offeredNames_ : typedNames(text);
    if (names.empty()) {
        const QModelIndex current = fileView_->currentIndex();
        // The current row may be framed without being chosen, so it must also be selected before
        // its folder is opened.
        if (current.isValid() && fileView_->selectionModel()->isSelected(current) &&
            model_->entry(current.row()).folder)
            openEntry(current);
        return;
    }
    if (hasWildcard(names.front())) {
        applyTypedPattern(resolvedPath(folder_, names.front()));
        return;
    }
    const std::string first = foundPath(folder_, names.front());
    if (sys::isFolder(first)) {
        // Once the folder is open its name is cleared, so that the next "Open" does not act on it
        // again. After a failure the text stays for the user to correct.
        if (goTo(first))
            offer(QString(), {});
        return;
    }
    // No existence check: a file that does not exist yet, even in a folder
    // that does not, is a valid choice.
    acceptNames(names);
}

void TOpenDialog::applyTypedPattern(const std::string& path) {
    const std::string folder = filenames::resolvePathLetterCase(paths::parentFolder(path));
    const std::string pattern = paths::nameOf(path);
    filenames::FileMask previous = std::exchange(mask_, filenames::FileMask(pattern));
    if (!goTo(folder)) {
        mask_ = std::move(previous);
        return;
    }
    // No names are offered with the pattern, so pressing "Open" again applies it as a pattern.
    offer(displayName(pattern), {});
}

// `names` must hold at least one name, because front() is taken of the result below; both callers
// see to that. Without ofAllowMultiSelect only the first name is used.
void TOpenDialog::acceptNames(const std::vector<std::string>& names) {
    const bool several = (options_ & ofAllowMultiSelect) != 0;
    files_.clear();
    for (const std::string& name : names) {
        files_.push_back(foundPath(folder_, name));
        if (!several)
            break;
    }
    fileName_ = files_.front();
    if (nameCombo_ != nullptr) {
        const QString text = nameEdit_->text();
        const int previous = nameCombo_->findText(text);
        // An earlier entry with the same text is removed first, so that the name moves to the top
        // instead of appearing twice. Removing the current item can change the edit, which is why
        // the text was copied before.
        if (previous >= 0)
            nameCombo_->removeItem(previous);
        nameCombo_->insertItem(0, text);
    }
    accept();
}

bool TOpenDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fileView_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = fileView_->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid() &&
            model_->entry(current.row()).folder) {
            // Left to go on, Enter would reach the "Open" button, which looks at the name edit
            // first and might open a file named there instead of this folder. Returning true ends
            // the key's journey here.
            openEntry(current);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            goTo(paths::parentFolder(folder_));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
