// The open-file dialog, driven with real keys and clicks from inside its own
// event loop.

#include "FileControls.h"
#include "Files.h"
#include "Mouse.h"
#include "TOpenDialog.h"
#include "TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a tree from short descriptions: "name/" is a folder, "link -> target"
// a symbolic link, anything else an empty file.
void makeTree(const QString& root, const QStringList& entries) {
    // Entries are handled in order, and the trailing slash is tested first. A file entry may sit
    // in a folder that has no entry of its own, as in "wc/WINCMD.INI", so the last branch relies
    // on touch to create that folder too.
    for (const QString& entry : entries) {
        if (entry.endsWith('/')) {
            QVERIFY(QDir(root).mkpath(entry));
        } else if (entry.contains(" -> ")) {
            // "link.ini -> real.ini" splits into the link's name and its target. The target comes
            // first in the call and is passed on as written, so it stays relative to the folder
            // that holds the link, while the link itself is placed under root.
            const QStringList parts = entry.split(" -> ");
            testsupport::link(parts[1], root + '/' + parts[0]);
        } else {
            testsupport::touch(root + '/' + entry);
        }
    }
}

// Finds a child by both its widget type and its object name. A miss ends the whole test program
// through qFatal, so callers use the result without a null check. The object names used in these
// tests are therefore a contract with the dialog: renaming a widget there stops every test that
// looks for it.
template <typename Widget> Widget* part(QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    if (widget == nullptr)
        qFatal("the dialog has no %s", name);
    return widget;
}

QListView* view(QDialog& dialog) {
    return part<QListView>(dialog, "fileView");
}
QLineEdit* nameEdit(QDialog& dialog) {
    return part<QLineEdit>(dialog, "fileName");
}

// Reads the display text of column 0 in row order, so the result also carries the sorting that the
// listing tests compare.
QStringList shownNames(QDialog& dialog) {
    QStringList names;
    const QAbstractItemModel* model = view(dialog)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

QStringList comboItems(QComboBox* combo) {
    QStringList items;
    for (int index = 0; index < combo->count(); ++index)
        items << combo->itemText(index);
    return items;
}

QStringList pathsOf(const std::vector<std::string>& names) {
    QStringList paths;
    for (const std::string& name : names)
        paths << testsupport::pathOf(name);
    return paths;
}

// The match is exact, including letter case, and the row is only good for the listing shown at
// that moment: after the dialog changes folder or pattern it must be looked up again.
int rowOf(QDialog& dialog, const QString& name) {
    const int row = static_cast<int>(shownNames(dialog).indexOf(name));
    if (row < 0)
        qFatal("%s is not listed", qPrintable(name));
    return row;
}

// Shift+Tab from the name edit: the list before it takes the focus, as
// from the keyboard.
QWidget* tabBackFromNameEdit(QDialog& dialog) {
    // The key is sent to the name edit whether or not it has the focus, but focusWidget gives null
    // while none of the application's windows is active. Callers therefore wait for the dialog to
    // become active before they call this.
    QTest::keyClick(nameEdit(dialog), Qt::Key_Tab, Qt::ShiftModifier);
    return QApplication::focusWidget();
}

// Typed characters replace a selection if there is one and otherwise go in at the cursor, so text
// already in the edit without a selection stays. The key events are delivered before the calls
// return, which lets callers read the dialog's new state on the next line.
void typeAndEnter(QDialog& dialog, const QString& text) {
    QTest::keyClicks(nameEdit(dialog), text);
    QTest::keyClick(nameEdit(dialog), Qt::Key_Return);
}

// Runs the dialog with `script` acting on it from inside its event loop. A
// script that leaves the dialog open, also through a failed check, cancels it,
// so a test never hangs.
bool runDialog(TOpenDialog& dialog, const std::function<void(QDialog&)>& script) {
    // Execute blocks in its own event loop, so the script is queued beforehand and starts once
    // that loop runs. Capturing by reference works because this function is still waiting in
    // Execute while the script runs.
    QTimer::singleShot(0, &dialog, [&dialog, &script] {
        // QCOMPARE and QVERIFY leave the enclosing function when they fail. The inner lambda
        // confines that return, so the check that closes the dialog below is reached even then.
        // The same holds for a failed check inside a script.
        [&] {
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            script(dialog);
        }();
        // A script that has already accepted or closed the dialog is left alone, and its result
        // stands. Otherwise the run ends as a cancel, which is why tests that only look at the
        // dialog ignore the returned value.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.Execute();
}

} // namespace

using testsupport::clickRow;
using testsupport::doubleClickRow;
using testsupport::makeFile;
using testsupport::nameOf;
using testsupport::pathOf;

// Qt Test finds the private slots by name: a slot ending in _data supplies rows for the slot it is
// named after, and init and cleanup run around every row. Each row thus gets a fresh temporary
// tree. The tests share a pattern: build a tree, set up a dialog, drive it through runDialog while
// copying what it shows into local variables, then check those variables after it has closed.
class OpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void fileTypeChoiceChangesListing();
    void presentation();
    void typedName_data();
    void typedName();
    void typedFolderIsOpened_data();
    void typedFolderIsOpened();
    void typedWildcardBecomesPattern_data();
    void typedWildcardBecomesPattern();
    void chosenFromList_data();
    void chosenFromList();
    void nonUtf8NameComesBackByteExact_data();
    void nonUtf8NameComesBackByteExact();
    void navigation_data();
    void navigation();
    void arrowKeyInListWithoutSelection_data();
    void arrowKeyInListWithoutSelection();
    void focusShownInEmptyList();
    void unreadableFolderIsReported_data();
    void unreadableFolderIsReported();
    void cancelKeepsPreviousFileName_data();
    void cancelKeepsPreviousFileName();
    void previousChoiceOfferedAndEachRunStartsAfresh();
    void initialDir_data();
    void initialDir();
    void startsInTheFolderTheBrowserShows();

private:
    // "@" at the start of `text` stands for the fixture's root.
    QString atRoot(const QString& text) const {
        // "@/a.ini" becomes root_ followed by "/a.ini", and text without the mark passes
        // unchanged. The rows need a placeholder because Qt Test calls a _data slot before init,
        // when root_ does not yet hold the folder of the coming run.
        return text.startsWith('@') ? root_ + text.mid(1) : text;
    }
    QStringList atRoot(QStringList texts) const {
        for (QString& text : texts)
            text = atRoot(text);
        return texts;
    }
    // An empty relative path gives root_ itself. Joining it like the others would leave a trailing
    // slash, and the folders are compared as plain strings.
    QString underRoot(const QString& relative) const {
        return relative.isEmpty() ? root_ : root_ + '/' + relative;
    }
    // The dialog takes and returns paths as byte strings, while the checks mostly use QString.
    // This is the root in the form that the setters expect.
    std::string rootBytes() const { return nameOf(root_); }

    // Owned through a pointer so that init can make a new folder for each row and cleanup can
    // delete it by resetting.
    std::unique_ptr<QTemporaryDir> fixture_;
    QString root_;
    QString originalDirectory_;
    QByteArray originalHome_;
    // Byte paths of files that cleanup has to unlink itself. A test adds a path here once it has
    // created the file.
    std::vector<std::string> rawFiles_;
};

void OpenDialogTest::init() {
    // The current directory and HOME belong to the whole process, so both are saved before
    // anything changes them and put back in cleanup.
    originalDirectory_ = QDir::currentPath();
    originalHome_ = qgetenv("HOME");
    fixture_ = std::make_unique<QTemporaryDir>();
    QVERIFY(fixture_->isValid());
    // Links in the temporary path are resolved first. A current directory is reported with its
    // links resolved, and a root_ that still went through a link would differ from it as a string
    // although both name the same folder.
    const QString base = QFileInfo(fixture_->path()).canonicalFilePath();
    QVERIFY(QDir(base).mkpath("root"));
    QVERIFY(QDir(base).mkpath("elsewhere"));
    root_ = base + "/root";
    // Relative names must come from the dialog's folder, never from here.
    QVERIFY(QDir::setCurrent(base + "/elsewhere"));
    // Only the variable is set here; the folder "home" exists only in tests whose tree includes
    // it. It lies under root_, so "~/wincmd.ini" can be expected as "@/home/wincmd.ini".
    qputenv("HOME", QFile::encodeName(root_ + "/home"));
}

void OpenDialogTest::cleanup() {
    // The process steps out of the temporary tree before that tree is deleted.
    QDir::setCurrent(originalDirectory_);
    qputenv("HOME", originalHome_);
    // Names that are not UTF-8 are beyond QDir's removal.
    for (const std::string& path : rawFiles_)
        ::unlink(path.c_str());
    // The list is emptied for the next row. The unlinking has to come before the reset below,
    // since a file left behind would keep its folder from being removed.
    rawFiles_.clear();
    fixture_.reset();
}

void OpenDialogTest::listing_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("expected");

    // The mask applies to files only: "sub" does not match "wincmd.ini" and is still listed. Among
    // the names with a leading dot, the folder appears and the file does not.
    QTest::newRow("hidden folders listed, hidden files not")
        << "WINCMD.INI file|wincmd.ini"
        << QStringList{".wine/", "sub/", ".wincmd.ini", "wincmd.ini"}
        << QStringList{".wine", "sub", "wincmd.ini"};
    // Plain byte order would put "Zeta" before "alpha" and "C.txt" before "b.txt", so this row
    // fails if the sorting looks at letter case.
    QTest::newRow("folders first, each group sorted ignoring case")
        << "All|*" << QStringList{"b.txt", "A.txt", "Zeta/", "alpha/", "C.txt"}
        << QStringList{"alpha", "Zeta", "A.txt", "b.txt", "C.txt"};
    // "sublink" is sorted among the folders and "link.ini" among the files. "dangling.ini" has no
    // target to be counted as and is left out, even though the mask is "*".
    QTest::newRow("links count as what they point to")
        << "All|*"
        << QStringList{"sub/", "real.ini", "link.ini -> real.ini", "dangling.ini -> missing",
                       "sublink -> sub"}
        << QStringList{"sub", "sublink", "link.ini", "real.ini"};
}

void OpenDialogTest::listing() {
    QFETCH(QString, filter);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, expected);
    makeTree(root_, tree);

    TOpenDialog dialog;
    dialog.setFilter(filter.toStdString());
    dialog.setInitialDir(rootBytes());
    QStringList listed;
    // The script only copies the names and the comparison follows after the run. A failed check
    // there ends the test itself, whereas inside the script it would only end the script.
    runDialog(dialog, [&](QDialog& shown) { listed = shownNames(shown); });

    QCOMPARE(listed, expected);
}

void OpenDialogTest::fileTypeChoiceChangesListing() {
    makeTree(root_, {"a.ini", "b.icl", "c.DLL"});
    TOpenDialog dialog;
    // A description without its mask at the end makes no file type.
    dialog.setFilter("Settings|*.ini|Icon libraries|*.icl;*.dll|Orphan");
    dialog.setInitialDir(rootBytes());
    QStringList types;
    QStringList before;
    QStringList after;
    runDialog(dialog, [&](QDialog& shown) {
        auto* fileType = part<QComboBox>(shown, "fileType");
        types = comboItems(fileType);
        before = shownNames(shown);
        // Down moves the combo box from the first type to the second, so this also relies on the
        // dialog opening with the first type chosen.
        QTest::keyClick(fileType, Qt::Key_Down);
        after = shownNames(shown);
    });

    // The extra parentheses keep the commas inside the braces from being read by the preprocessor
    // as separators between macro arguments.
    QCOMPARE(types, (QStringList{"Settings", "Icon libraries"}));
    QCOMPARE(before, (QStringList{"a.ini"}));
    // "c.DLL" is listed for the mask "*.dll", so masks ignore letter case, and the semicolon joins
    // two masks into one file type.
    QCOMPARE(after, (QStringList{"b.icl", "c.DLL"}));
}

void OpenDialogTest::presentation() {
    makeTree(root_, {"sub/"});
    TOpenDialog dialog;
    dialog.setTitle("Select the location of WINCMD.INI");
    dialog.setFilter("WINCMD.INI file|wincmd.ini");
    dialog.setInitialDir(rootBytes() + "/sub");
    QString caption;
    bool modal = false;
    bool readOnlyShown = false;
    QStringList lookIn;
    runDialog(dialog, [&](QDialog& shown) {
        // Visibility and modality are read while the dialog is open, because both are states of
        // the running dialog and cannot be checked after it has closed.
        caption = shown.windowTitle();
        modal = shown.isModal();
        readOnlyShown = part<QCheckBox>(shown, "readOnly")->isVisible();
        lookIn = comboItems(part<QComboBox>(shown, "lookIn"));
    });

    QCOMPARE(caption, QString("Select the location of WINCMD.INI"));
    QVERIFY(modal);
    QVERIFY(readOnlyShown);
    // The folder, then each folder above it up to the root.
    QVERIFY(lookIn.size() >= 3);
    // The size check above must come first, as first, at and last need an element to return. Three
    // is the least possible here: the start folder, root_ and "/".
    QCOMPARE(lookIn.first(), root_ + "/sub");
    QCOMPARE(lookIn.at(1), root_);
    QCOMPARE(lookIn.last(), QString("/"));
    // Each entry must be the parent of the one before it, so no level may be skipped. For the
    // first step, the path part of root_ + "/sub" is root_, which is the second entry.
    for (qsizetype at = 1; at < lookIn.size(); ++at)
        QCOMPARE(QFileInfo(lookIn.at(at - 1)).path(), lookIn.at(at));
}

void OpenDialogTest::typedName_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("editStyle");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // every file chosen; the first is FileName

    // The enumerators travel as int, a type that the test table can store without registration.
    // typedName casts the edit style back.
    const int multi = TOpenDialog::ofAllowMultiSelect;
    const int edit = TOpenDialog::fsEdit;
    QTest::newRow("existing file") << multi << edit << "a.ini" << QStringList{"@/a.ini"};
    QTest::newRow("missing file") << multi << edit << "nothere.ini" << QStringList{"@/nothere.ini"};
    // Neither the file nor its folders have to exist: the dialog still closes with the full path.
    QTest::newRow("missing file in a missing folder")
        << multi << edit << "nofolder/deeper/wincmd.ini"
        << QStringList{"@/nofolder/deeper/wincmd.ini"};
    QTest::newRow("dot dot through a folder")
        << multi << edit << "sub/../x.ini" << QStringList{"@/x.ini"};
    QTest::newRow("dot components")
        << multi << edit << "./sub/./x.ini" << QStringList{"@/sub/x.ini"};
    QTest::newRow("inner spaces kept, outer ones dropped")
        << multi << edit << "  my wincmd.ini " << QStringList{"@/my wincmd.ini"};
    QTest::newRow("absolute name kept") << multi << edit << "/nonexistent-tolvane/dir/wincmd.ini"
                                        << QStringList{"/nonexistent-tolvane/dir/wincmd.ini"};
    QTest::newRow("absolute name normalised")
        << multi << edit << "/nonexistent-tolvane/a/../b/./wincmd.ini"
        << QStringList{"/nonexistent-tolvane/b/wincmd.ini"};
    // The order is the one typed, although "a.ini" comes first in the listing. Names chosen by
    // clicking behave differently and follow the view's order.
    QTest::newRow("quoted names: the first is stored")
        << multi << edit << R"("b.ini" "a.ini")" << QStringList{"@/b.ini", "@/a.ini"};
    QTest::newRow("quoted name with a space")
        << multi << edit << R"("my file.ini")" << QStringList{"@/my file.ini"};
    // Without ofAllowMultiSelect, the second quoted name is dropped from Files as well as from
    // FileName.
    QTest::newRow("single choice takes the first quoted name")
        << 0 << edit << R"("sub/b.ini" "a.ini")" << QStringList{"@/sub/b.ini"};
    // The script still looks for a QLineEdit called "fileName", so the edit inside the combo box
    // has to carry that name in this style.
    QTest::newRow("editable combo box")
        << multi << int(TOpenDialog::fsComboBox) << "new.ini" << QStringList{"@/new.ini"};

    // Letter case, as Windows finds a name.
    QTest::newRow("file in another letter case")
        << multi << edit << "wc/wincmd.ini" << QStringList{"@/wc/WINCMD.INI"};
    QTest::newRow("folders and file in another letter case, absolute")
        << multi << edit << "@/WC/Wincmd.Ini" << QStringList{"@/wc/WINCMD.INI"};
    // "Wc/new.ini" shows that the parts are matched one by one: the folder exists and takes its
    // real spelling "wc", while the missing file keeps the typed one.
    QTest::newRow("several names, each in another letter case")
        << multi << edit << R"("WC/wincmd.ini" "wc/OTHER.INI" "Wc/new.ini" "A.INI")"
        << QStringList{"@/wc/WINCMD.INI", "@/wc/other.ini", "@/wc/new.ini", "@/a.ini"};
    // The folder "twins" holds both WinCmd.Ini and WINCMD.INI. An exact match decides the matter,
    // even though the other file matches too when case is ignored.
    QTest::newRow("two variants, the exact spelling")
        << multi << edit << "twins/WinCmd.Ini" << QStringList{"@/twins/WinCmd.Ini"};
    // Two files match equally well and neither exactly, so none is picked. The result is a path
    // that no file in the tree has.
    QTest::newRow("two variants, neither spelled so: the name as typed")
        << multi << edit << "twins/wincmd.ini" << QStringList{"@/twins/wincmd.ini"};

    // The home folder.
    QTest::newRow("tilde slash is the home folder")
        << multi << edit << "~/wincmd.ini" << QStringList{"@/home/wincmd.ini"};
    // The tilde is expanded in each quoted name separately, and the search ignoring case also
    // covers the part after it: "~/WC/Y.ini" finds home/wc/y.ini.
    QTest::newRow("tilde slash in quoted names")
        << multi << edit << R"("~/x.ini" "b.ini" "~/WC/Y.ini")"
        << QStringList{"@/home/x.ini", "@/b.ini", "@/home/wc/y.ini"};
    QTest::newRow("tilde with a user name is a plain name")
        << multi << edit << "~nobody/x.ini" << QStringList{"@/~nobody/x.ini"};
    QTest::newRow("tilde inside a name is a plain name")
        << multi << edit << "sub/~/x.ini" << QStringList{"@/sub/~/x.ini"};
}

void OpenDialogTest::typedName() {
    QFETCH(int, options);
    QFETCH(int, editStyle);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    // The two files in "twins" differ only in letter case, so this tree needs a file system that
    // tells such names apart.
    makeTree(root_, {"sub/", "a.ini", "b.ini", "wc/WINCMD.INI", "wc/other.ini", "twins/WinCmd.Ini",
                     "twins/WINCMD.INI", "home/wc/y.ini"});

    TOpenDialog dialog;
    dialog.setOptions(options);
    dialog.setFileEditStyle(static_cast<TOpenDialog::TFileEditStyle>(editStyle));
    dialog.setFilter("INI files|*.ini");
    dialog.setInitialDir(rootBytes());
    const bool chosen =
        runDialog(dialog, [&](QDialog& shown) { typeAndEnter(shown, atRoot(typed)); });

    QVERIFY(chosen);
    // FileName must equal the first of Files, and Files must hold exactly the expected names in
    // order, so an extra or missing choice fails even when FileName is right.
    QCOMPARE(pathOf(dialog.FileName()), atRoot(expected.first()));
    QCOMPARE(pathsOf(dialog.Files()), atRoot(expected));
}

void OpenDialogTest::typedFolderIsOpened_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative name") << ""
                                   << "sub"
                                   << "sub";
    QTest::newRow("trailing slash") << ""
                                    << "sub/"
                                    << "sub";
    QTest::newRow("absolute name") << ""
                                   << "@/sub/deeper"
                                   << "sub/deeper";
    QTest::newRow("parent folder") << "sub"
                                   << ".."
                                   << "";
    QTest::newRow("hidden folder") << ""
                                   << ".wine"
                                   << ".wine";
    // The link is not resolved to "sub", so going up from there leads to the folder that holds the
    // link.
    QTest::newRow("link to a folder keeps its own path") << ""
                                                         << "sublink"
                                                         << "sublink";
    // Starting in sub/deeper, the two ".." steps lead back to the root, and ".wine" is then opened
    // from there.
    QTest::newRow("dot dot inside the name") << "sub/deeper"
                                             << "../../.wine"
                                             << ".wine";
    QTest::newRow("another letter case") << ""
                                         << "SUB/Deeper"
                                         << "sub/deeper";
    QTest::newRow("tilde alone is the home folder") << "sub"
                                                    << "~"
                                                    << "home";
    QTest::newRow("tilde slash is the home folder") << "sub"
                                                    << "~/"
                                                    << "home";
}

void OpenDialogTest::typedFolderIsOpened() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    makeTree(root_, {"sub/deeper/", ".wine/", "sublink -> sub", "home/"});

    TOpenDialog dialog;
    dialog.setOptions(TOpenDialog::ofAllowMultiSelect);
    // The previous name has two uses: the edit starts with it, so it must give way to the typed
    // folder, and it must still be in FileName after the run ends without a choice.
    dialog.setFileName("/previous/wincmd.ini");
    dialog.setInitialDir(nameOf(underRoot(start)));
    bool stillOpen = false;
    QString folder;
    QString editAfter;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        typeAndEnter(shown, atRoot(typed));
        // This has to be read inside the script. Once the script returns, runDialog closes a
        // dialog that is still open, and the difference would be lost.
        stillOpen = shown.isVisible();
        folder = pathOf(dialog.CurrentFolder());
        editAfter = nameEdit(shown)->text();
    });

    QVERIFY(stillOpen);
    QCOMPARE(folder, underRoot(expected));
    QCOMPARE(editAfter, QString());
    QVERIFY(!chosen);
    QCOMPARE(dialog.FileName(), std::string("/previous/wincmd.ini"));
}

void OpenDialogTest::typedWildcardBecomesPattern_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedFolder");
    QTest::addColumn<QStringList>("expectedNames");

    QTest::newRow("star") << "*.TXT"
                          << "" << QStringList{"sub", "a.txt"};
    // The question mark stands for exactly one character: "b.ini" matches and "bb.ini" does not.
    QTest::newRow("question mark") << "?.ini"
                                   << "" << QStringList{"sub", "b.ini"};
    QTest::newRow("several patterns") << "*.TXT;b*.ini"
                                      << "" << QStringList{"sub", "a.txt", "b.ini", "bb.ini"};
    // The part before the last slash is opened as a folder and only the rest serves as the
    // pattern, so "c.txt" is listed there and "d.ini" is not.
    QTest::newRow("pattern in another folder") << "sub/*.txt"
                                               << "sub" << QStringList{"c.txt"};
    QTest::newRow("pattern in a folder typed in another letter case")
        << "SUB/*.txt"
        << "sub" << QStringList{"c.txt"};
}

void OpenDialogTest::typedWildcardBecomesPattern() {
    QFETCH(QString, typed);
    QFETCH(QString, expectedFolder);
    QFETCH(QStringList, expectedNames);
    makeTree(root_, {"sub/c.txt", "sub/d.ini", "a.txt", "b.ini", "bb.ini"});

    TOpenDialog dialog;
    // The filter admits only INI files, so "a.txt" can appear in the results only if the typed
    // pattern replaces the filter's mask.
    dialog.setFilter("INI files|*.ini");
    dialog.setInitialDir(rootBytes());
    bool stillOpen = false;
    QString folder;
    QStringList listed;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        typeAndEnter(shown, typed);
        stillOpen = shown.isVisible();
        folder = pathOf(dialog.CurrentFolder());
        listed = shownNames(shown);
    });

    QVERIFY(stillOpen);
    QVERIFY(!chosen);
    QCOMPARE(folder, underRoot(expectedFolder));
    QCOMPARE(listed, expectedNames);
}

void OpenDialogTest::chosenFromList_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("clicked"); // the first plainly, the others with Ctrl
    QTest::addColumn<QString>("retyped");     // empty: the edit is left as the choice wrote it
    QTest::addColumn<QString>("expectedEdit");
    QTest::addColumn<QStringList>("expected"); // every file chosen; the first is FileName

    const int multi = TOpenDialog::ofAllowMultiSelect;
    QTest::newRow("one file") << multi << QStringList{"b.ini"} << ""
                              << "b.ini" << QStringList{"@/b.ini"};
    // "c.ini" is clicked first, yet "a.ini" comes first in the edit and in Files: the order of the
    // rows counts, not the order of the clicks.
    QTest::newRow("several files: the view's order, the first is stored")
        << multi << QStringList{"c.ini", "a.ini"} << ""
        << R"("a.ini" "c.ini")" << QStringList{"@/a.ini", "@/c.ini"};
    // The selected folder is passed over, which leaves one name. A single name is written without
    // quotes, unlike the pair in the row above.
    QTest::newRow("a folder among the files is not named")
        << multi << QStringList{"b.ini", "sub"} << ""
        << "b.ini" << QStringList{"@/b.ini"};
    // The second click is made with Ctrl here too, but without ofAllowMultiSelect it replaces the
    // first choice and does not add to it.
    QTest::newRow("single choice keeps the last click") << 0 << QStringList{"a.ini", "c.ini"} << ""
                                                        << "c.ini" << QStringList{"@/c.ini"};
    // The expected edit text is the one from before the retyping, so it still names both files
    // while the result holds only the typed name.
    QTest::newRow("text typed over the choice wins")
        << multi << QStringList{"a.ini", "b.ini"} << "typed.ini"
        << R"("a.ini" "b.ini")" << QStringList{"@/typed.ini"};
}

void OpenDialogTest::chosenFromList() {
    QFETCH(int, options);
    QFETCH(QStringList, clicked);
    QFETCH(QString, retyped);
    QFETCH(QString, expectedEdit);
    QFETCH(QStringList, expected);
    makeTree(root_, {"sub/", "a.ini", "b.ini", "c.ini"});

    TOpenDialog dialog;
    dialog.setOptions(options);
    dialog.setFilter("INI files|*.ini");
    dialog.setInitialDir(rootBytes());
    QString edit;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        for (qsizetype at = 0; at < clicked.size(); ++at)
            clickRow(*view(shown), rowOf(shown, clicked[at]),
                     at == 0 ? Qt::NoModifier : Qt::ControlModifier);
        edit = nameEdit(shown)->text();
        // Everything is selected first so that the typed text replaces the names written by the
        // clicks and is not added to them.
        if (!retyped.isEmpty()) {
            nameEdit(shown)->selectAll();
            QTest::keyClicks(nameEdit(shown), retyped);
        }
        QTest::mouseClick(part<QPushButton>(shown, "openButton"), Qt::LeftButton);
    });

    QCOMPARE(edit, expectedEdit);
    QVERIFY(chosen);
    QCOMPARE(pathOf(dialog.FileName()), atRoot(expected.first()));
    QCOMPARE(pathsOf(dialog.Files()), atRoot(expected));
}

void OpenDialogTest::nonUtf8NameComesBackByteExact_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("click, then Open") << "open";
    QTest::newRow("click, then Enter in the list") << "enter";
    QTest::newRow("double-click") << "double-click";
}

void OpenDialogTest::nonUtf8NameComesBackByteExact() {
    QFETCH(QString, how);
    // "café.ini" written in Latin-1: not valid UTF-8.
    const std::string latin1 = rootBytes() + "/caf\xe9.ini";
    QVERIFY2(makeFile(latin1), std::strerror(errno));
    // Recorded straight after creation, before any later check can end the test, so that cleanup
    // finds the file in every case.
    rawFiles_.push_back(latin1);

    TOpenDialog dialog;
    dialog.setOptions(TOpenDialog::ofAllowMultiSelect);
    dialog.setFilter("INI files|*.ini");
    dialog.setInitialDir(rootBytes());
    int listed = 0;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        // The row is counted and not looked up by name, because the Latin-1 byte has no faithful
        // form as a QString to search for. The tree holds nothing else, so the file is row 0.
        listed = view(shown)->model()->rowCount();
        if (how == "double-click") {
            doubleClickRow(*view(shown), 0);
            // The double-click alone should finish the dialog, so no further click or key may
            // follow it.
            return;
        }
        clickRow(*view(shown), 0);
        if (how == "enter")
            QTest::keyClick(view(shown), Qt::Key_Return);
        else
            QTest::mouseClick(part<QPushButton>(shown, "openButton"), Qt::LeftButton);
    });

    QCOMPARE(listed, 1);
    QVERIFY(chosen);
    // The bytes are compared directly. Going through QString could alter the byte 0xE9 on both
    // sides alike and hide a loss.
    QCOMPARE(QByteArray::fromStdString(dialog.FileName()), QByteArray::fromStdString(latin1));
}

void OpenDialogTest::navigation_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");

    QTest::newRow("double-click on a folder") << "double-click"
                                              << "sub/deeper";
    QTest::newRow("Enter on a folder") << "enter"
                                       << "sub/deeper";
    QTest::newRow("up one level") << "up"
                                  << "";
    QTest::newRow("Backspace in the list") << "backspace"
                                           << "";
    QTest::newRow("parent chosen in look in") << "look in"
                                              << "";
}

void OpenDialogTest::navigation() {
    QFETCH(QString, how);
    QFETCH(QString, expected);
    makeTree(root_, {"sub/deeper/", "sub/x.ini"});

    TOpenDialog dialog;
    dialog.setFilter("INI files|*.ini");
    // Every way of moving starts one level below the root, so the same start serves for going down
    // into "deeper" and for going up.
    dialog.setInitialDir(rootBytes() + "/sub");
    QString folder;
    QString lookInShows;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        if (how == "double-click") {
            doubleClickRow(*view(shown), rowOf(shown, "deeper"));
        } else if (how == "enter") {
            clickRow(*view(shown), rowOf(shown, "deeper"));
            QTest::keyClick(view(shown), Qt::Key_Return);
        } else if (how == "up") {
            QTest::mouseClick(part<QToolButton>(shown, "upButton"), Qt::LeftButton);
        } else if (how == "backspace") {
            QTest::keyClick(view(shown), Qt::Key_Backspace);
        } else {
            // The look-in box lists the current folder first and its parent second, so one Down
            // chooses the parent.
            QTest::keyClick(part<QComboBox>(shown, "lookIn"), Qt::Key_Down);
        }
        folder = pathOf(dialog.CurrentFolder());
        lookInShows = part<QComboBox>(shown, "lookIn")->currentText();
        // A relative name now comes from the folder the dialog went to.
        typeAndEnter(shown, "new.ini");
    });

    QCOMPARE(folder, underRoot(expected));
    // The look-in box has to follow each kind of move, including those made in the list, so its
    // text is compared with the folder as well.
    QCOMPARE(lookInShows, underRoot(expected));
    QVERIFY(chosen);
    QCOMPARE(pathOf(dialog.FileName()), underRoot(expected) + "/new.ini");
}

void OpenDialogTest::arrowKeyInListWithoutSelection_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Down selects the first row") << QList<int>{Qt::Key_Down} << "WINCMD.INI";
    // With nothing selected yet, Up and Down both take the first row. A Down that started from an
    // unselected current row would otherwise skip to the second.
    QTest::newRow("Up selects the first row") << QList<int>{Qt::Key_Up} << "WINCMD.INI";
    QTest::newRow("a second Down moves on")
        << QList<int>{Qt::Key_Down, Qt::Key_Down} << "WinCmd.Ini";
    QTest::newRow("End selects the last row") << QList<int>{Qt::Key_End} << "wincmd.ini";
    QTest::newRow("Home on the first row selects it") << QList<int>{Qt::Key_Home} << "WINCMD.INI";
}

void OpenDialogTest::arrowKeyInListWithoutSelection() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);
    // The three names are equal when case is ignored, and the rows expect capitals first:
    // WINCMD.INI, WinCmd.Ini, wincmd.ini. The mask admits all three, so each key's target can be
    // told by its spelling.
    makeTree(root_, {"WINCMD.INI", "WinCmd.Ini", "wincmd.ini"});

    TOpenDialog dialog;
    dialog.setOptions(TOpenDialog::ofAllowMultiSelect);
    dialog.setFilter("WINCMD.INI file|wincmd.ini");
    dialog.setInitialDir(rootBytes());
    QWidget* focused = nullptr;
    QListView* list = nullptr;
    QString edit;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        // An exposed window need not be the active one. Without this wait there might be no focus
        // widget to send the keys to.
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        list = view(shown);
        focused = tabBackFromNameEdit(shown);
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        edit = nameEdit(shown)->text();
        // Enter goes to whichever widget has the focus, as it would from a keyboard, so the name
        // picked with the arrow keys must be enough to finish the dialog from the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });

    QCOMPARE(focused, list);
    QCOMPARE(edit, expected);
    QVERIFY(chosen);
    QCOMPARE(pathOf(dialog.FileName()), root_ + '/' + expected);
}

void OpenDialogTest::focusShownInEmptyList() {
    // The only file fails the mask and there are no folders, so the list has no row that could
    // show the focus.
    makeTree(root_, {"other.txt"});
    TOpenDialog dialog;
    dialog.setFilter("WINCMD.INI file|wincmd.ini");
    dialog.setInitialDir(rootBytes());
    // Starts at a value that no model returns, so a script that stopped early is not mistaken for
    // an empty list.
    int rows = -1;
    QWidget* focused = nullptr;
    QListView* list = nullptr;
    QImage before;
    QImage after;
    runDialog(dialog, [&](QDialog& shown) {
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        list = view(shown);
        rows = list->model()->rowCount();
        // Inside the frame: what the list itself paints.
        const QRect inside = list->viewport()->geometry();
        // The grab covers the whole widget, and cutting it to the viewport drops the frame. A
        // focus mark drawn only on the frame would therefore not count.
        before = list->grab().toImage().copy(inside);
        focused = tabBackFromNameEdit(shown);
        after = list->grab().toImage().copy(inside);
    });

    QCOMPARE(rows, 0);
    QCOMPARE(focused, list);
    // Images that were never taken are null. Checking this first separates a script that stopped
    // early from a list that looks unchanged.
    QVERIFY(!before.isNull());
    QVERIFY2(after != before, "the list looks the same with the focus as without it");
}

void OpenDialogTest::unreadableFolderIsReported_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("typed name") << "typed";
    QTest::newRow("double-click") << "double-click";
}

void OpenDialogTest::unreadableFolderIsReported() {
    QFETCH(QString, how);
    makeTree(root_, {"locked/", "a.ini"});
    const QByteArray locked = QFile::encodeName(root_ + "/locked");
    QVERIFY(::chmod(locked.constData(), 0) == 0);
    // Permission bits do not stop a privileged user, for whom the folder would open normally. The
    // mode is put back before the skip, because QSKIP leaves the test at once.
    if (::access(locked.constData(), R_OK) == 0) {
        ::chmod(locked.constData(), 0700);
        QSKIP("this user reads every folder");
    }

    TOpenDialog dialog;
    dialog.setFilter("INI files|*.ini");
    dialog.setInitialDir(rootBytes());
    QString message;
    QString folder;
    QStringList listed;
    runDialog(dialog, [&](QDialog& shown) {
        // The error box runs its own event loop, so the typing or double-click below does not
        // return until the box closes. The answer is therefore queued beforehand and runs inside
        // the box's loop. If no box is open by then, the cast gives null, the message stays empty
        // and the check on it fails.
        QTimer::singleShot(0, &shown, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        if (how == "typed")
            typeAndEnter(shown, "locked");
        else
            doubleClickRow(*view(shown), rowOf(shown, "locked"));
        folder = pathOf(dialog.CurrentFolder());
        listed = shownNames(shown);
    });
    ::chmod(locked.constData(), 0700);

    // The folder's mode is restored above, ahead of these checks, because a failed one returns and
    // would leave the locked folder behind for cleanup.
    QVERIFY2(message.contains(root_ + "/locked"), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(message));
    // A folder that cannot be read must not be entered halfway: both the current folder and the
    // listing stay as they were.
    QCOMPARE(folder, root_);
    QCOMPARE(listed, (QStringList{"locked", "a.ini"}));
}

void OpenDialogTest::cancelKeepsPreviousFileName_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void OpenDialogTest::cancelKeepsPreviousFileName() {
    QFETCH(QString, how);
    makeTree(root_, {"a.ini"});
    TOpenDialog dialog;
    dialog.setOptions(TOpenDialog::ofAllowMultiSelect);
    dialog.setFilter("INI files|*.ini");
    dialog.setInitialDir(rootBytes());
    dialog.setFileName("/previous/wincmd.ini");
    bool closedByScript = false;
    const bool chosen = runDialog(dialog, [&](QDialog& shown) {
        // A file is clicked and more text typed before cancelling, so neither a selection nor an
        // edited name may reach FileName or Files.
        clickRow(*view(shown), rowOf(shown, "a.ini"));
        QTest::keyClicks(nameEdit(shown), "typed.ini");
        if (how == "button")
            QTest::mouseClick(part<QPushButton>(shown, "cancelButton"), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(nameEdit(shown), Qt::Key_Escape);
        else
            shown.close();
        // Taken before the script returns, since runDialog would close a dialog that is still open
        // and a button or key without effect would go unnoticed.
        closedByScript = !shown.isVisible();
    });

    QVERIFY(closedByScript);
    QVERIFY(!chosen);
    QCOMPARE(dialog.FileName(), std::string("/previous/wincmd.ini"));
    QVERIFY(dialog.Files().empty());
}

void OpenDialogTest::previousChoiceOfferedAndEachRunStartsAfresh() {
    makeTree(root_, {"sub/"});
    TOpenDialog dialog;
    dialog.setOptions(TOpenDialog::ofAllowMultiSelect);
    dialog.setFilter("WINCMD.INI file|wincmd.ini");
    dialog.setInitialDir(rootBytes());
    dialog.setFileName("/previous/dir/wincmd.ini");

    QString offered;
    const bool firstChosen = runDialog(dialog, [&](QDialog& shown) {
        offered = nameEdit(shown)->text();
        // Opening a folder changes neither the offered text nor its meaning: the edit still holds
        // the full path when Enter is pressed.
        doubleClickRow(*view(shown), rowOf(shown, "sub"));
        // The offered full path is taken as it is, wherever the dialog went.
        QTest::keyClick(nameEdit(shown), Qt::Key_Return);
    });
    QCOMPARE(offered, QString("/previous/dir/wincmd.ini"));
    QVERIFY(firstChosen);
    QCOMPARE(dialog.FileName(), std::string("/previous/dir/wincmd.ini"));

    // The second run uses the same object, whose last folder was "sub" and whose new FileName also
    // lies in "sub". It must still start in root_, because InitialDir decides.
    dialog.setFileName(rootBytes() + "/sub/wincmd.ini");
    QString folder;
    const bool secondChosen = runDialog(dialog, [&](QDialog& shown) {
        folder = pathOf(dialog.CurrentFolder());
        offered = nameEdit(shown)->text();
        // The offered name is selected, so typing replaces it.
        typeAndEnter(shown, "typed.ini");
    });
    QCOMPARE(folder, root_);
    QCOMPARE(offered, root_ + "/sub/wincmd.ini");
    QVERIFY(secondChosen);
    // The typed name joins the start folder root_, not the folder of the offered name or the one
    // the first run ended in.
    QCOMPARE(pathOf(dialog.FileName()), root_ + "/typed.ini");
}

void OpenDialogTest::initialDir_data() {
    QTest::addColumn<QString>("initialDir");
    QTest::addColumn<QString>("currentDirectory");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dot slash is the current directory") << "./"
                                                        << "sub"
                                                        << "sub";
    QTest::newRow("empty is the current directory") << ""
                                                    << "sub"
                                                    << "sub";
    QTest::newRow("relative to the current directory") << "deeper"
                                                       << "sub"
                                                       << "sub/deeper";
    QTest::newRow("absolute kept") << "@/other"
                                   << "sub"
                                   << "other";
    // A start folder that does not exist is no error; the dialog falls back to the current
    // directory.
    QTest::newRow("missing folder: the current directory") << "@/missing"
                                                           << "sub"
                                                           << "sub";
}

void OpenDialogTest::initialDir() {
    QFETCH(QString, initialDir);
    QFETCH(QString, currentDirectory);
    QFETCH(QString, expected);
    makeTree(root_, {"sub/deeper/", "other/"});

    TOpenDialog dialog;
    // Set while the current directory is still "elsewhere", which has no "deeper". A relative name
    // resolved at this point would miss the expected folder.
    dialog.setInitialDir(nameOf(atRoot(initialDir)));
    // The current directory of the moment the dialog runs counts, not the one
    // of the moment InitialDir was set.
    QVERIFY(QDir::setCurrent(underRoot(currentDirectory)));
    QString folder;
    runDialog(dialog, [&](QDialog&) { folder = pathOf(dialog.CurrentFolder()); });

    QCOMPARE(folder, underRoot(expected));
}

// "./" is the folder the file browser shows, though the browser leaves the
// process's current directory elsewhere, where it holds nothing.
void OpenDialogTest::startsInTheFolderTheBrowserShows() {
    makeTree(root_, {"sub/deeper/"});
    QVERIFY(QDir::setCurrent(root_));
    TDirectoryListBox browser;
    // Once this call has returned, the current directory is "/", as the next check confirms. The
    // expected "sub/deeper" can then only come from the browser's folder: resolving "./" in the
    // usual way would give "/".
    QVERIFY(browser.setDirectory(nameOf(underRoot("sub/deeper"))));
    QCOMPARE(QDir::currentPath(), QString("/"));

    TOpenDialog dialog;
    dialog.setInitialDir("./");
    QString folder;
    runDialog(dialog, [&](QDialog&) { folder = pathOf(dialog.CurrentFolder()); });

    QCOMPARE(folder, underRoot("sub/deeper"));
}

// The class has Q_OBJECT in a source file and not in a header, so its moc output is included at
// the end, where the class is already defined.
TOLVANE_TEST_MAIN(OpenDialogTest)

#include "tst_opendialog.moc"
