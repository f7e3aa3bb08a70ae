/*
 * Runs a modal dialog for choosing a file over a list of one folder's entries. Execute prepares
 * the state and blocks in exec until the user accepts or rejects. Changes of folder, file type and
 * typed pattern go through goTo, which reads with patterns_ and replaces folder_ and the list only
 * when the read succeeds, so patterns_ must be set first. The text in the edit is paired with the
 * exact byte names behind it, and openChosen uses those while the text is unchanged. acceptName
 * stores the result and closes the dialog.
 */
#include "TOpenDialog.h"

#include "TApplication.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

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

    // The reset makes the view drop its selection and current index, which would otherwise point
    // at rows of the old folder. References obtained from entry() end here too.
    void setEntries(std::vector<Entry> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }

    // The reference lasts until the next setEntries; a row out of range throws from at().
    const Entry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The list is flat: only the invisible root has rows, so a valid parent answers 0.
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const Entry& shown = entry(index.row());
        if (role == Qt::DisplayRole)
            return QFile::decodeName(QByteArray::fromStdString(shown.name));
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
using Patterns = std::vector<std::string>;

// Works on unsigned bytes, so the bytes of non-ASCII characters sort after ASCII instead of being
// negative. Only A to Z are folded, whatever the locale.
unsigned char lowerAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// "?" stands for one character, and a character of a UTF-8 name may take
// several bytes.
std::size_t characterLength(std::string_view name, std::size_t at) {
    // Bytes of the form 10xxxxxx continue a character: "é" is C3 A9, and A9 & C0 is 80, so the
    // length is 2. The answer is at least 1, which keeps the matching loop moving even on bytes
    // that are not valid UTF-8.
    std::size_t end = at + 1;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        ++end;
    return end - at;
}

// Letter case is ignored as Windows users expect: ".ICL" files copied from
// Windows must show.
bool matchesPattern(std::string_view pattern, std::string_view name) {
    // On Windows "*.*" lists every file, also names without a dot.
    if (pattern == "*.*")
        return true;
    std::size_t p = 0;
    std::size_t n = 0;
    // Remembers the last "*" and where its share of the name ends. With "*.ico" and "a.b.ico" the
    // first "." matches, "b" fails against "i", and the match restarts after the "*" until the
    // share is "a.b" and ".ico" fits the rest. Earlier stars need no second try, so no recursion
    // is needed.
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += characterLength(name, n);
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && lowerAscii(pattern[p]) == lowerAscii(name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Let the last "*" swallow one more byte and try again from there.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; what remains of the pattern may only be stars, which can stand for
    // nothing. So "a*" matches "a", while "a?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool matchesAny(const Patterns& patterns, std::string_view name) {
    // A file type without a pattern lists every file.
    return patterns.empty() ||
           std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matchesPattern(pattern, name); });
}

// "*.ico; *.icl" gives two patterns, the blank trimmed. Empty parts are dropped, so ";" or an
// empty text gives no pattern at all, which matchesAny takes as every file. Encoding the patterns
// lets them be compared with the raw bytes of directory entries.
Patterns splitPatterns(const QString& text) {
    Patterns patterns;
    for (const QString& part : text.split(';')) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns.push_back(QFile::encodeName(pattern).toStdString());
    }
    return patterns;
}

bool lessIgnoringCase(const std::string& left, const std::string& right) {
    const auto folded = [](char a, char b) {
        return lowerAscii(a) < lowerAscii(b);
    };
    // Comparing both ways tells "greater" from "equal but for case"; only the latter reaches the
    // byte comparison, where "B.ico" comes before "b.ico". The sorted order therefore does not
    // depend on the order readdir gives.
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), folded))
        return true;
    if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(), folded))
        return false;
    // Names that differ only in case keep one stable order.
    return left < right;
}

enum class Kind { folder, file, other };

// Symbolic links count as what they point to; the entry's own type saves a
// stat call for everything else.
Kind kindOf(int folderDescriptor, const dirent& item) {
    if (item.d_type == DT_DIR)
        return Kind::folder;
    if (item.d_type == DT_REG)
        return Kind::file;
    if (item.d_type != DT_LNK && item.d_type != DT_UNKNOWN)
        return Kind::other;
    struct stat status {};
    // Looks the name up relative to the open folder, so no path is built. Flag 0 follows links; a
    // dangling link fails here and is listed neither as folder nor as file.
    if (::fstatat(folderDescriptor, item.d_name, &status, 0) != 0)
        return Kind::other;
    if (S_ISDIR(status.st_mode))
        return Kind::folder;
    return S_ISREG(status.st_mode) ? Kind::file : Kind::other;
}

// `error` is an errno value, 0 on success. After a read that failed midway `entries` may hold part
// of the folder, so check `error` before using them.
struct FolderListing {
    std::vector<Entry> entries;
    int error = 0;
};

// Every subfolder, hidden ones too, so that a Wine prefix such as ~/.wine can
// be reached; then the regular files that match, hidden ones left out.
FolderListing readFolder(const std::string& folder, const Patterns& patterns) {
    FolderListing listing;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        listing.error = errno;
        return listing;
    }
    // Files are collected apart so that each group is sorted by itself and the folders stay in
    // front.
    std::vector<Entry> files;
    // readdir answers null both at the end and on failure; only errno tells them apart, so it must
    // be 0 before the call.
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name(item->d_name);
        if (name == "." || name == "..")
            continue;
        const Kind kind = kindOf(::dirfd(dir), *item);
        if (kind == Kind::folder)
            listing.entries.push_back({std::string(name), true});
        else if (kind == Kind::file && name.front() != '.' && matchesAny(patterns, name))
            files.push_back({std::string(name), false});
        // kindOf may have left an errno from a failed stat, such as that of a dangling link;
        // uncleared, it would pass for a failed read at the end of the folder.
        errno = 0;
    }
    // Saved before closedir, which may change errno.
    listing.error = errno;
    ::closedir(dir);
    const auto byName = [](const Entry& a, const Entry& b) {
        return lessIgnoringCase(a.name, b.name);
    };
    std::sort(listing.entries.begin(), listing.entries.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    listing.entries.insert(listing.entries.end(), std::make_move_iterator(files.begin()),
                           std::make_move_iterator(files.end()));
    return listing;
}

// The root already ends in a slash: "/" and "etc" give "/etc", not "//etc".
std::string childPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// "/usr/share" gives "/usr", and "/usr" gives "/". The root is its own parent, so going up from it
// is harmless, but a loop that climbs has to stop at "/" itself. Expects no trailing slash:
// "/usr/" would give "/usr".
std::string parentFolder(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

// "." and ".." are resolved by the text alone: a path through a symbolic link
// stays the path the user took.
std::string normalisedPath(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().native();
    // lexically_normal keeps a trailing slash, as in "/a/b/.." becoming "/a/". It is removed
    // because parentFolder and the comparisons with "/" need paths without one; the size check
    // spares the root.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal.empty() ? std::string("/") : normal;
}

// An absolute name ignores `folder`; otherwise "/home/u" and "../v/x.ico" give "/home/v/x.ico".
// The result is absolute only if `folder` is.
std::string resolvedPath(const std::string& folder, const std::string& name) {
    return normalisedPath(name.starts_with('/') ? name : childPath(folder, name));
}

std::string currentDirectory() {
    std::error_code error;
    // The overload with an error code does not throw for a file system error, such as a current
    // directory that has been deleted; the root stands in then.
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string("/") : current.native();
}

// Follows links, so a link to a folder counts as one. A failed stat, for whatever reason, answers
// false.
bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool hasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string::npos;
}

QString decodedName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string encodedName(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// One or more names in double quotes are that many names; text without a
// leading quote is one name, its inner spaces kept.
std::vector<std::string> parseTypedNames(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (!trimmed.startsWith('"'))
        return {encodedName(trimmed)};
    // Reads quoted and bare names in turn: "a b.ico" in quotes followed by c.ico gives two names.
    // Every pass moves `at` forward, past a blank, a closing quote or at least one character of a
    // bare name.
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
            // A missing closing quote lets the name run to the end of the text. `end` then becomes
            // size + 1 after the step over the quote, which still ends the loop.
            end = trimmed.indexOf('"', at + 1);
            if (end < 0)
                end = trimmed.size();
            name = trimmed.mid(at + 1, end - at - 1);
            ++end;
        } else {
            while (end < trimmed.size() && !trimmed[end].isSpace() && trimmed[end] != '"')
                ++end;
            name = trimmed.mid(at, end - at);
        }
        // An empty pair of quotes names nothing and is skipped.
        if (!name.isEmpty())
            names.push_back(encodedName(name));
        at = end;
    }
    return names;
}

QString messageCaption(const QWidget& dialog) {
    // The cast gives null when the application object is not a TApplication; the dialog's own
    // title is used then, as it is when the application title is empty.
    const auto* application = qobject_cast<TApplication*>(QCoreApplication::instance());
    return application != nullptr && !application->Title().isEmpty() ? application->Title()
                                                                     : dialog.windowTitle();
}

} // namespace

TOpenDialog::TOpenDialog(QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setSizeGripEnabled(true);
    buildWidgets();
    resize(560, 380);
}

TOpenDialog::~TOpenDialog() = default;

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

    fileView_ = new QListView(this);
    fileView_->setObjectName("fileView");
    // Must come before selectionModel() is connected below, since setting a model gives the view a
    // new selection model.
    fileView_->setModel(model_);
    fileView_->setUniformItemSizes(true);
    fileView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The dialog sees the list's keys first, for Enter on a folder and for Backspace; see
    // eventFilter.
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

    // `activated` is sent for a user's choice, not when showLookIn sets the index. The path is
    // copied out of the item before goTo runs, because showLookIn clears the items.
    connect(lookIn_, &QComboBox::activated, this,
            [this](int index) { goTo(lookIn_->itemData(index).toByteArray().toStdString()); });
    connect(upButton_, &QToolButton::clicked, this, [this] { goTo(parentFolder(folder_)); });
    connect(fileView_, &QListView::doubleClicked, this, &TOpenDialog::openEntry);
    connect(fileView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TOpenDialog::writeSelectionToEdit);
    // Unlike `activated`, this signal is also sent when code changes the index, which is why
    // loadFileTypes blocks it.
    connect(fileType_, &QComboBox::currentIndexChanged, this, &TOpenDialog::chooseFileType);
    connect(openButton_, &QPushButton::clicked, this, &TOpenDialog::openChosen);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TOpenDialog::Execute() {
    // Comes before the name is offered, since it may replace the edit that offer writes to.
    applyFileEditStyle();
    fileView_->setSelectionMode((options_ & ofAllowMultiSelect) != 0
                                    ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    // Sets patterns_, which the first goTo below already reads with.
    loadFileTypes();
    // InitialDir is read now: "./" names the current directory of this moment.
    const std::string start =
        resolvedPath(currentDirectory(), initialDir_.empty() ? "." : initialDir_);
    // Tries the initial folder, then the current directory, then the root, without message boxes,
    // so that an initial folder that is gone does not greet the user with an error.
    if (!goTo(start, false) && !goTo(currentDirectory(), false))
        goTo("/", false);
    // The previous FileName is offered with its exact bytes behind it, so opening it untouched
    // does not depend on the name surviving decoding and encoding.
    offer(decodedName(fileName_),
          fileName_.empty() ? std::vector<std::string>{} : std::vector<std::string>{fileName_});
    nameEdit_->selectAll();
    nameEdit_->setFocus();
    return exec() == QDialog::Accepted;
}

void TOpenDialog::applyFileEditStyle() {
    const bool wantCombo = fileEditStyle_ == fsComboBox;
    // Nothing to do when the present field already has the wanted style; this also keeps the combo
    // box's list of earlier names from one Execute to the next.
    if (wantCombo == (nameCombo_ != nullptr))
        return;
    // A combo box owns its edit, so each change of style makes a new one.
    auto* edit = new QLineEdit(this);
    edit->setObjectName("fileName");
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
    // replaceWidget hands back the layout item of the old field, which the caller has to delete.
    // The old widget is deleted separately, and a combo box takes its edit with it, so nameEdit_
    // must be set anew at once.
    delete grid_->replaceWidget(old, field);
    delete old;
    nameEdit_ = edit;
    nameCombo_ = combo;
    nameLabel_->setBuddy(field);
    // The new field was created last and would otherwise come last in the tab order; this puts it
    // back between the list and the file types.
    setTabOrder(fileView_, field);
    setTabOrder(field, fileType_);
}

void TOpenDialog::loadFileTypes() {
    // Adding the first item changes the current index, which would call chooseFileType and read a
    // folder while the types are half loaded.
    const QSignalBlocker blocker(fileType_);
    fileType_->clear();
    typePatterns_.clear();
    if (!filter_.isEmpty()) {
        const QStringList parts = filter_.split('|');
        // Titles and patterns alternate: "Icons|*.ico;*.icl|All|*.*" gives two types, the first
        // with two patterns. A last title without a pattern part gets an empty list and so shows
        // every file. Each item needs its entry in typePatterns_, as the two share one index.
        for (qsizetype at = 0; at < parts.size(); at += 2) {
            fileType_->addItem(parts[at]);
            typePatterns_.push_back(
                splitPatterns(at + 1 < parts.size() ? parts[at + 1] : QString()));
        }
    }
    fileType_->setCurrentIndex(0);
    patterns_ = typePatterns_.empty() ? Patterns{} : typePatterns_.front();
}

void TOpenDialog::chooseFileType(int index) {
    // A combo box without a current item reports -1.
    if (index < 0 || static_cast<std::size_t>(index) >= typePatterns_.size())
        return;
    patterns_ = typePatterns_[static_cast<std::size_t>(index)];
    reload();
}

bool TOpenDialog::goTo(const std::string& folder, bool reportFailure) {
    // The read uses the current patterns_, and nothing of the dialog changes until it has
    // succeeded, so after a failure the user is still in the old folder with its list intact.
    FolderListing listing = readFolder(folder, patterns_);
    if (listing.error != 0) {
        if (reportFailure)
            reportUnreadable(folder, listing.error);
        // When the folder was picked in the "Look in" box, the box already shows it; rebuilding
        // from the unchanged folder_ puts the old one back.
        showLookIn();
        return false;
    }
    folder_ = folder;
    model_->setEntries(std::move(listing.entries));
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
    // Lists the folder and its ancestors: "/home/u", "/home", "/". The break is what ends the
    // climb, as parentFolder("/") is "/" again. An empty folder_, before the first successful
    // goTo, gives no items. The bytes go along as item data, so a choice does not have to be
    // encoded from the shown text.
    for (std::string folder = folder_; !folder.empty(); folder = parentFolder(folder)) {
        lookIn_->addItem(icon, decodedName(folder), QByteArray::fromStdString(folder));
        if (folder == "/")
            break;
    }
    lookIn_->setCurrentIndex(0);
}

void TOpenDialog::writeSelectionToEdit() {
    std::vector<int> rows;
    // Reads the whole selection rather than the change just signalled, and skips folders in a
    // mixed selection.
    for (const QModelIndex& index : fileView_->selectionModel()->selectedIndexes())
        if (!model_->entry(index.row()).folder)
            rows.push_back(index.row());
    // Choosing folders leaves the name that is being typed alone.
    if (rows.empty())
        return;
    // The selection may hold a row twice while the mouse still extends it.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> names;
    QStringList quoted;
    // Rows are sorted by now, so the first name is the topmost selected file, and that is the one
    // acceptName receives from openChosen.
    for (int row : rows) {
        names.push_back(model_->entry(row).name);
        quoted.push_back('"' + decodedName(names.back()) + '"');
    }
    // One name is shown bare, several in quotes with blanks between, the form parseTypedNames
    // reads back after an edit. The text is made before `names` is moved away.
    const QString text = names.size() == 1 ? decodedName(names.front()) : quoted.join(' ');
    offer(text, std::move(names));
}

// Text and names are set together, because openChosen takes the names as valid for exactly this
// text. An empty list means the text is to be parsed as if typed.
void TOpenDialog::offer(const QString& text, std::vector<std::string> names) {
    nameEdit_->setText(text);
    offeredText_ = text;
    offeredNames_ = std::move(names);
}

void TOpenDialog::openEntry(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // Refers into the model, whose entries goTo replaces; childPath makes its own string before
    // that happens.
    const Entry& chosen = model_->entry(index.row());
    if (chosen.folder)
        goTo(childPath(folder_, chosen.name));
    else
        acceptName(chosen.name);
}

void TOpenDialog::openChosen() {
    const QString text = nameEdit_->text();
    // Text the user has not touched stands for the exact names behind it.
    std::vector<std::string> names =
        text == offeredText_ && !offeredNames_.empty() ? offeredNames_ : parseTypedNames(text);
    if (names.empty()) {
        // With no name given, Open enters the current folder if it is selected; otherwise the
        // dialog simply stays open.
        const QModelIndex current = fileView_->currentIndex();
        if (current.isValid() && fileView_->selectionModel()->isSelected(current) &&
            model_->entry(current.row()).folder)
            openEntry(current);
        return;
    }
    const std::string first = resolvedPath(folder_, names.front());
    // The first name alone decides between filtering, entering a folder and accepting. Wildcards
    // are checked before the folder test, so a folder with "*" or "?" in its name is not entered
    // by typing it.
    if (hasWildcard(names.front())) {
        applyTypedPattern(first);
        return;
    }
    if (isFolder(first)) {
        // The name is cleared only after the move succeeded; after a failure the typed text stays
        // for correction.
        if (goTo(first))
            offer(QString(), {});
        return;
    }
    // No existence check: a file that does not exist yet, even in a folder
    // that does not, is a valid choice.
    acceptName(names.front());
}

void TOpenDialog::applyTypedPattern(const std::string& path) {
    const std::string folder = parentFolder(path);
    const std::string pattern = path.substr(path.rfind('/') + 1);
    // goTo reads with patterns_, so the new pattern goes in first and the old ones come back if
    // the folder cannot be read. The typed pattern stays in force for later folders until another
    // file type is chosen or Execute loads the types again.
    Patterns previous = std::exchange(patterns_, Patterns{pattern});
    if (!goTo(folder)) {
        patterns_ = std::move(previous);
        return;
    }
    offer(decodedName(pattern), {});
}

void TOpenDialog::acceptName(const std::string& name) {
    // Only the first name counts: FileName holds the first file chosen.
    fileName_ = resolvedPath(folder_, name);
    if (nameCombo_ != nullptr) {
        // Copied first, because changing the items can change the text of the edit. Removing an
        // equal entry before inserting at the top keeps the list free of repeats, latest first.
        const QString text = nameEdit_->text();
        const int previous = nameCombo_->findText(text);
        if (previous >= 0)
            nameCombo_->removeItem(previous);
        nameCombo_->insertItem(0, text);
    }
    accept();
}

void TOpenDialog::reportUnreadable(const std::string& folder, int error) {
    const QString text =
        tr("The folder %1 cannot be opened: %2.")
            .arg(decodedName(folder), QString::fromLocal8Bit(std::strerror(error)));
    QMessageBox box(QMessageBox::Warning, messageCaption(*this), text, QMessageBox::Ok, this);
    box.exec();
}

bool TOpenDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fileView_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = fileView_->currentIndex();
        // Returning true keeps Enter on a folder from reaching the default Open button, which
        // would act on the name in the edit instead. On a file the key passes on to that button.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid() &&
            model_->entry(current.row()).folder) {
            openEntry(current);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            // At the root this reads the root again, as parentFolder("/") is "/".
            goTo(parentFolder(folder_));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
