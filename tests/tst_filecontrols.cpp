// The four linked file controls on real folders: what the file list shows and
// hands on, how the folder list moves the working folder and leaves the
// process's current directory alone, how both lists follow the disk, which
// mounts are drives and how drives remember their folders, and the filter.

#include "Browser.h"
#include "FileControls.h"
#include "Files.h"
#include "Folders.h"
#include "Mouse.h"
#include "NameText.h"
#include "StalledReader.h"
#include "TForm.h"
#include "TemporaryFolder.h"
#include "TestMain.h"
#include "WineDrives.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QTest {
// Shows every byte of a name, so a mangled non-UTF-8 name is plain in a failure.
template <> inline char* toString(const std::string& text) {
    // The length is passed on its own, so a NUL byte inside a name does not end the text early.
    // toPrettyCString() returns a buffer made with new[], which Qt Test frees itself after
    // printing; a pointer into `text` must not be returned here.
    return toPrettyCString(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace QTest

namespace {

// The browsing part of the main window, linked and loaded as a window
// loaded from its description is.
class BrowserForm : public TForm {
public:
    // The folder list and the filter know their file list only by its object name, so that name is
    // set before Loaded() is called. The form is passed to each control as its parent. Tests move
    // the process's current directory first and then construct the form, because that directory is
    // the folder the browser starts in.
    BrowserForm() {
        fileList = new TFileListBox(this);
        fileList->setObjectName("FileListBox1");
        folders = new TDirectoryListBox(this);
        folders->setFileList(QStringLiteral("FileListBox1"));
        filter = new TFilterComboBox(this);
        filter->setFilter("Icon Libraries (*.icl)|*.icl");
        filter->setFileList(QStringLiteral("FileListBox1"));
        Loaded();
    }

    // The two lists beside each other, shown, and the starting folder read,
    // which `read`, a spy on the folder list's ReadingDone, has seen.
    bool showBesideEachOther(QSignalSpy& read) {
        // Each list is 145 by 209, with a gap of 5 pixels between them: the second starts at 150
        // and ends at 295, inside the window's 300. Both are therefore wholly visible, and a click
        // sent through the window reaches a row of either.
        folders->setGeometry(0, 0, 145, 209);
        fileList->setGeometry(150, 0, 145, 209);
        resize(300, 215);
        show();
        // The reading may finish while the window is still waited for. QSignalSpy::wait() waits
        // for a further signal and does not count one that has already come, so the count is
        // looked at first; without that, a quick reading would cost ten seconds and then fail. The
        // spy must exist before the event loop first runs.
        return QTest::qWaitForWindowExposed(this) && (read.count() > 0 || read.wait(10000));
    }

    // Plain pointers to the form's children, good for as long as the form lives. Tests reach
    // through them for the models and for Core().
    TFileListBox* fileList;
    TDirectoryListBox* folders;
    TFilterComboBox* filter;
};

// What may happen to a loaded window before its reading is shown.
enum class Meanwhile { Nothing, FilesAskedFor, AnotherMask, AnotherFolderOpened };

// With a null buffer getcwd() allocates one of the size it needs, which belongs to malloc and so
// is released by free() instead of delete. An empty result means the call failed, as it does when
// the current directory has been removed.
std::string processDirectory() {
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path ? std::string(path.get()) : std::string();
}

// Goes through Count() and Item(), which wait for a reading under way, so the result is the
// finished list even straight after a folder was opened. A test that wants to see the state before
// the reading ends takes rowTexts() of the model instead.
QStringList listed(const TFileListBox& list) {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << testsupport::pathOf(list.Item(i));
    return names;
}

// Reads the display text straight from the model, and so includes rows that are no files, such as
// the "Reading…" line that stands in the file list while its folder is read.
QStringList rowTexts(const QAbstractItemModel& model) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString();
    return texts;
}

// The depth is the level a row is indented by: "/" is 0 and each folder on the way down adds one.
// With "/tmp/x" shown and one subfolder in it, the result is 0, 1, 2, 3.
QList<int> rowDepths(const QAbstractItemModel& model) {
    QList<int> depths;
    for (int row = 0; row < model.rowCount(); ++row)
        depths << model.index(row, 0).data(TDirectoryListBox::DepthRole).toInt();
    return depths;
}

// The role holds the path as bytes, which keeps a name that is not UTF-8 intact where the display
// text would not. A row outside the model, -1 included, has an invalid index and gives an empty
// string.
std::string rowPath(const QAbstractItemModel& model, int row) {
    return model.index(row, 0).data(TDirectoryListBox::PathRole).toByteArray().toStdString();
}

// Returns the first row with exactly these bytes, or -1. Callers that go on to use the row check
// it first, since index(-1, 0) is invalid and a click on its empty rectangle would hit something
// else.
int rowOfPath(const QAbstractItemModel& model, const std::string& path) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (rowPath(model, row) == path)
            return row;
    return -1;
}

// The texts of the rows after the row of `folder`: the folders inside it.
QStringList subfolderNames(const QAbstractItemModel& model, const std::string& folder) {
    // Relies on the folder shown being the last row of the way down, so that what follows it is
    // its content. If `folder` has no row, rowOfPath() gives -1, the loop starts at 0 and the
    // whole list comes back: the way down then shows up in the failed comparison.
    QStringList names;
    for (int row = rowOfPath(model, folder) + 1; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

// Where the folder list draws the icon and name of its highlighted row, in
// its viewport: the row indented 8 pixels a level, as the window's design has it.
std::pair<int, int> highlightedSpan(const TDirectoryListBox& folders) {
    // visualRect() moves with the horizontal scrolling, so the start can be negative. A row at
    // depth 3 in an unscrolled list starts at 0 + 8 * 3 = 24; scrolled 40 pixels to the right, it
    // starts at -40 + 24 = -16, which nameInView() takes as cut off.
    const QModelIndex row = folders.currentIndex();
    const int start =
        folders.visualRect(row).left() + 8 * row.data(TDirectoryListBox::DepthRole).toInt();
    const int end = start + folders.iconSize().width() +
                    folders.fontMetrics().horizontalAdvance(row.data().toString());
    return {start, end};
}

// The text for a failed nameInView(): both ends of the span beside the viewport's width, which
// tells whether the name was cut off at the left or at the right.
QString nameBounds(const TDirectoryListBox& folders) {
    const auto [start, end] = highlightedSpan(folders);
    return QString("name from %1 to %2 in a width of %3")
        .arg(start)
        .arg(end)
        .arg(folders.viewport()->width());
}

bool nameInView(const TDirectoryListBox& folders) {
    const auto [start, end] = highlightedSpan(folders);
    // A few pixels of margin beside the text may fall outside.
    return start >= 0 && end <= folders.viewport()->width() + 8;
}

// Reads and closes every message box that opens while a blocking call runs.
class MessageBoxCloser : public QObject {
public:
    // A modal message box runs an event loop of its own inside the call that opened it, and this
    // timer goes on firing there. The object must therefore exist before that call is made: with
    // nothing to close the box, the call would not return and the test would hang.
    MessageBoxCloser() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                // Once accepted, the box is no longer the active modal widget, so the next tick
                // does not record it a second time. The number of texts is therefore the number of
                // boxes that were opened, and tests compare it exactly.
                box->accept();
            }
        });
        timer_.start(5);
    }

    // The text of each box in the order they opened. Tests read it after the blocking call or the
    // wait has ended.
    QStringList texts;

private:
    QTimer timer_;
};

// A top-level window holding one control, so that mouse input can go through
// the window handle as a real click does.
template <typename Control> struct Shown {
    // `window` is declared before `control` because members are initialised in that order and the
    // control is constructed as its child. The window deletes the control when it goes, so
    // `control` must not be deleted by a test.
    QWidget window;
    Control* control = new Control(&window);

    // The control fills the window, so a point of one is nearly a point of the other. show() only
    // asks for the window; a test that sends mouse input waits with qWaitForWindowExposed() first.
    // Tests of changes made before the first painting use the time between the two.
    Shown() {
        control->setGeometry(0, 0, 145, 209);
        window.resize(145, 209);
        window.show();
    }
};

// What the one candidate in the listed folder is. entryKinds() makes it under the name "x.icl",
// save for HiddenFile, which needs a leading dot.
enum class Entry {
    RegularFile,
    LinkToFile,
    LinkToHiddenFile,
    LinkToFolder,
    Folder,
    DanglingLink,
    Fifo,
    HiddenFile
};

// Return is the key of the main block and Enter the one on the keypad. Qt gives them different key
// codes, so a control that handles one does not thereby handle the other.
enum class OpenBy { DoubleClick, Enter, Return };

// What happens on the disk, behind the lists' back, to the folder they show. The first three leave
// that folder in place; the last three take it away, so that the lists have to find another one.
enum class Change {
    AddFile,
    RemoveFile,
    AddFolder,
    RemoveShown,
    RenameShown,
    RemoveShownAndMoveParent
};

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, after the unnamed
// namespace has closed. It lets the enums be stored in a QVariant, which is how QFETCH hands a
// column's value to a test.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(OpenBy)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Meanwhile)

using testsupport::makeFile;
using testsupport::makeFolder;
using testsupport::makeLink;
using testsupport::nameOf;
using testsupport::pathOf;

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and once
// for each row where a slot of the same name ending in "_data" exists. The process's current
// directory is shared by them all, and so is the environment; a test that changes either relies on
// its being put back.
class TestFileControls : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TemporaryFolder> folder_;
    // Where the process stood before the test. Many tests move it, and a browser that starts moves
    // it to "/", so it is noted anew for every test.
    std::string savedDirectory_;

    // The real path of the test's folder, with no link in it, so that it can be compared directly
    // with what the controls report.
    const std::string& root() const { return folder_->root(); }
    // Converts the name to its bytes before joining. Names that are not UTF-8 cannot be written as
    // a QString and are joined to root() by hand in the tests that need them.
    std::string path(const QString& relative) const { return folder_->path(nameOf(relative)); }

    // Takes every permission from a folder for one test; cleanup() gives them back.
    bool lock(const std::string& folder, mode_t mode = 0) { return folder_->lock(folder, mode); }

private slots:
    // The current directory is noted before anything is made or moved. The new folder is empty,
    // which lets tests compare whole listings, not only look for single names.
    void init() {
        savedDirectory_ = processDirectory();
        folder_ = std::make_unique<testsupport::TemporaryFolder>();
        QVERIFY(folder_->isValid());
    }

    void cleanup() {
        // The process leaves the folder before it is removed. Otherwise it would stand in a
        // directory that no longer exists, and getcwd() would fail in the next init(). Resetting
        // the folder also gives the locked ones their permissions back, without which their
        // content could not be removed.
        QCOMPARE(::chdir(savedDirectory_.c_str()), 0);
        folder_.reset();
    }

    // --- The file list ------------------------------------------------------

    void entryKinds_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("isListed");

        QTest::newRow("regular file") << Entry::RegularFile << true;
        QTest::newRow("link to a file") << Entry::LinkToFile << true;
        // Whether a file counts as hidden is a matter of the name in the listed folder, not of the
        // link's target. Here "x.icl" leads to ".hidden" and is listed, while ".x.icl" in the last
        // row is not.
        QTest::newRow("link to a hidden file") << Entry::LinkToHiddenFile << true;
        QTest::newRow("link to a folder") << Entry::LinkToFolder << false;
        QTest::newRow("folder") << Entry::Folder << false;
        // The target does not exist, so what the entry is cannot be told by following it. The list
        // leaves it out, as it would fail to open.
        QTest::newRow("dangling link") << Entry::DanglingLink << false;
        QTest::newRow("fifo") << Entry::Fifo << false;
        QTest::newRow("hidden file") << Entry::HiddenFile << false;
    }

    void entryKinds() {
        QFETCH(Entry, entry);
        QFETCH(bool, isListed);
        // The targets lie in a folder of their own, so that the listed folder holds the one entry
        // under test and the expected list is either that name or nothing.
        QVERIFY(makeFolder(path("other")));
        QVERIFY(makeFile(path("other/target")));
        QVERIFY(makeFile(path("other/.hidden")));
        // The name matches the mask set below whatever the entry is. When an entry is missing from
        // the list, it is therefore its kind that kept it out, not its name.
        const std::string name = path("in/x.icl");
        QVERIFY(makeFolder(path("in")));
        switch (entry) {
        case Entry::RegularFile:
            QVERIFY(makeFile(name));
            break;
        case Entry::LinkToFile:
            QVERIFY(makeLink(path("other/target"), name));
            break;
        case Entry::LinkToHiddenFile:
            QVERIFY(makeLink(path("other/.hidden"), name));
            break;
        case Entry::LinkToFolder:
            QVERIFY(makeLink(path("other"), name));
            break;
        case Entry::Folder:
            QVERIFY(makeFolder(name));
            break;
        case Entry::DanglingLink:
            QVERIFY(makeLink(path("missing"), name));
            break;
        case Entry::Fifo:
            QCOMPARE(::mkfifo(name.c_str(), 0644), 0);
            break;
        case Entry::HiddenFile:
            // This name ends in ".icl" and so fits the "*" of the mask too; only the leading dot
            // can keep it out.
            QVERIFY(makeFile(path("in/.x.icl")));
            break;
        }

        TFileListBox list;
        list.setMask("*.icl");
        list.setDirectory(path("in"));

        QCOMPARE(listed(list), isListed ? QStringList{"x.icl"} : QStringList{});
    }

    void nameThatIsNotUtf8IsKeptByteExact() {
        // The byte E9 is "é" in Latin-1, and alone it is not valid UTF-8. In a C++ literal a hex
        // escape takes in every hex digit that follows; the dot after it ends it here, but a name
        // going on with a letter from a to f would need the literal split.
        const std::string latin1Name = "caf\xE9.icl";
        const std::string strayBytes = "\xFF\xFE.icl";
        QVERIFY(makeFile(root() + "/" + latin1Name));
        QVERIFY(makeFile(root() + "/" + strayBytes));
        QVERIFY(makeFile(path("plain.icl")));

        TFileListBox list;
        list.setMask("*.icl");
        list.setDirectory(root());

        QCOMPARE(list.Count(), 3);
        // Item() must give back the very bytes on the disk, for a path rebuilt from a converted
        // name would open nothing. The order is part of the check: "caf…", then "plain", then the
        // name that starts with the byte FF.
        QCOMPARE(list.Item(0), latin1Name);
        QCOMPARE(list.Item(1), std::string("plain.icl"));
        QCOMPARE(list.Item(2), strayBytes);
        list.setItemIndex(2);
        QCOMPARE(list.FileName(), root() + "/" + strayBytes);
        // What the user sees is a different matter from the name handed on: a name that is not
        // valid UTF-8 is shown byte by byte as Latin-1, so E9 becomes "é", FF "ÿ" and FE "þ".
        QCOMPARE(list.model()->index(0, 0).data().toString(), QString::fromUtf8("café.icl"));
        QCOMPARE(list.model()->index(2, 0).data().toString(), QString::fromUtf8("ÿþ.icl"));
    }

    void shownNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("café");
        QTest::newRow("Latin-1") << QByteArray("caf\xE9") << QString::fromUtf8("café");
        // C3 begins a character of two bytes and the second is missing. The whole name is then
        // shown as Latin-1, where C3 is "Ã". With its second byte, A9, the same name in the first
        // row is read as UTF-8 and gives "é".
        QTest::newRow("UTF-8 cut off in its last character")
            << QByteArray("caf\xC3") << QString::fromUtf8("cafÃ");
        QTest::newRow("plain ASCII") << QByteArray("icons") << QString("icons");
    }

    void shownNames() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name.toStdString()), shown);
    }

    void fileName_data() {
        QTest::addColumn<QString>("folderSuffix");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");

        // An index of -1 means that no row is selected, and the file name is then empty, not the
        // bare folder.
        QTest::newRow("nothing selected") << "" << -1 << "";
        QTest::newRow("first entry") << "" << 0 << "/a.icl";
        QTest::newRow("last entry") << "" << 1 << "/b.icl";
        // The folder is given as root + "/", and the result must still be root + "/b.icl" with a
        // single slash between.
        QTest::newRow("folder given with a trailing slash") << "/" << 1 << "/b.icl";
    }

    void fileName() {
        QFETCH(QString, folderSuffix);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        QVERIFY(makeFile(path("a.icl")));
        QVERIFY(makeFile(path("b.icl")));

        TFileListBox list;
        list.setDirectory(root() + nameOf(folderSuffix));
        list.setItemIndex(selected);

        QCOMPARE(list.ItemIndex(), selected);
        // An empty expectation stands for an empty file name; any other is a suffix to the test's
        // root, which is not known when the rows are made.
        QCOMPARE(list.FileName(), expected.isEmpty() ? std::string() : root() + nameOf(expected));
    }

    // In "/" the separator is already the whole folder name: joining with another slash would give
    // "//name".
    void fileNameInTheRootFolder() {
        TFileListBox list;
        list.setMask("*");
        list.setDirectory("/");
        if (list.Count() == 0)
            QSKIP("\"/\" holds no regular file here");
        list.setItemIndex(0);
        QCOMPARE(list.FileName(), "/" + list.Item(0));
    }

    void relistingFollowsTheFolder() {
        QVERIFY(makeFile(path("a.icl")));
        TFileListBox list;
        list.setDirectory(root());
        list.setItemIndex(0);
        QVERIFY(makeFile(path("b.icl")));
        // The new file is on the disk but the list has not been shown or told to look again, so it
        // still holds the one name it read. This pins down that the next step is Update()'s doing.
        QCOMPARE(list.Count(), 1);

        list.Update();
        QCOMPARE(listed(list), (QStringList{"a.icl", "b.icl"}));

        // Without any permissions the folder can no longer be read. The list must come out empty,
        // and its file name with it, instead of keeping names it can no longer vouch for. This
        // needs a process that is not root, which TOLVANE_TEST_MAIN sees to.
        QVERIFY(lock(root()));
        list.Update();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.FileName(), std::string());
    }

    void itemHeight_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("the window's 13") << 13;
        QTest::newRow("taller rows") << 24;
    }

    void itemHeight() {
        QFETCH(int, height);
        QVERIFY(makeFile(path("a")));
        QVERIFY(makeFile(path("b")));
        Shown<TFileListBox> shown;
        shown.control->setDirectory(root());
        // Set after the folder was listed, so rows that exist already must take the new height.
        // The second row starts exactly one height below the first, which leaves no room for
        // spacing: with 24 the tops lie 24 apart.
        shown.control->setItemHeight(height);

        const QRect first = shown.control->visualRect(shown.control->model()->index(0, 0));
        const QRect second = shown.control->visualRect(shown.control->model()->index(1, 0));
        QCOMPARE(first.height(), height);
        QCOMPARE(second.top(), first.top() + height);
    }

    void pressOnEmptySpaceClearsTheSelection() {
        QVERIFY(makeFile(path("a.icl")));
        QVERIFY(makeFile(path("b.icl")));
        Shown<TFileListBox> shown;
        TFileListBox& list = *shown.control;
        // With rows of 13 pixels the two files take 26, so the point at y = 150 further down lies
        // on no row and still inside the list's 209.
        list.setItemHeight(13);
        list.setDirectory(root());
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

        testsupport::clickRow(list, 1);
        QCOMPARE(list.FileName(), path("b.icl"));

        // The row chosen just before must be given up by a press on empty space. The index goes to
        // -1 and the file name becomes empty, so that a later action does not work on a file the
        // user has turned away from.
        testsupport::click(list, QPoint(40, 150));
        QCOMPARE(list.ItemIndex(), -1);
        QCOMPARE(list.FileName(), std::string());
    }

    void doubleClick_data() {
        QTest::addColumn<bool>("onEntry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on an entry") << true << "b.icl";
        QTest::newRow("on empty space") << false << "";
    }

    void doubleClick() {
        QFETCH(bool, onEntry);
        QFETCH(QString, expected);
        QVERIFY(makeFile(path("a.icl")));
        QVERIFY(makeFile(path("b.icl")));
        Shown<TFileListBox> shown;
        TFileListBox& list = *shown.control;
        list.setItemHeight(13);
        list.setDirectory(root());
        // A row other than the one hit is selected first. On an entry the selection must move from
        // "a.icl" to "b.icl"; on empty space it must be cleared. A handler that ran too early
        // would see "a.icl" in both cases.
        list.setItemIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        std::vector<std::string> namesAtDoubleClick;
        // The name is taken inside the handler, since what counts is the selection at that moment.
        // A failing QCOMPARE only leaves the lambda, before the name is stored, and the count
        // checked after the gesture then fails as well.
        list.OnDblClick = [&](TObject* Sender) {
            QCOMPARE(Sender, &list);
            namesAtDoubleClick.push_back(list.FileName());
        };

        const QPoint point = onEntry ? testsupport::rowCentre(list, 1) : QPoint(40, 150);
        testsupport::doubleClick(list, point);

        // One gesture calls the handler once, also on empty space, where it is called with an
        // empty name. Both numbers matter: a second call would make a handler act twice on the
        // same file.
        QCOMPARE(namesAtDoubleClick.size(), std::size_t{1});
        QCOMPARE(namesAtDoubleClick.front(), expected.isEmpty() ? std::string() : path(expected));
    }

    void enterDoesNotDoubleClick_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    }

    void enterDoesNotDoubleClick() {
        QFETCH(int, key);
        QVERIFY(makeFile(path("a.icl")));
        Shown<TFileListBox> shown;
        TFileListBox& list = *shown.control;
        list.setDirectory(root());
        list.setItemIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        int doubleClicks = 0;
        list.OnDblClick = [&](TObject*) {
            ++doubleClicks;
        };

        // Item views emit activated() for these keys, and on many platforms for a double-click
        // too. A list that took OnDblClick from that signal would count 1 here. The selected file
        // must stay as it was.
        QTest::keyClick(&list, Qt::Key(key));

        QCOMPARE(doubleClicks, 0);
        QCOMPARE(list.FileName(), path("a.icl"));
    }

    void tabbingIntoAnEmptyListShowsTheFocus() {
        QWidget window;
        auto* before = new QPushButton("before", &window);
        auto* list = new TFileListBox(&window);
        list->setDirectory(root());
        list->setGeometry(0, 30, 145, 209);
        window.resize(145, 240);
        window.show();
        // Waits for the window to be active, not just exposed: a widget gets the keyboard focus
        // only in the active window, and the Tab key would otherwise lead nowhere.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        // Taken while the button has the focus, as the picture to compare with. An empty list has
        // no row that could carry a mark, so the test asks only that something in the list looks
        // different afterwards.
        const QImage unfocused = list->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QCOMPARE(list->Count(), 0);
        QVERIFY(list->grab().toImage() != unfocused);
    }

    // The folder list's highlighted row carries the system's focus
    // rectangle while the list has the keyboard focus, and only then: read
    // back from the row's edge, drawn in another colour than the row's own.
    void theFolderListShowsItsFocus() {
        QVERIFY(makeFolder(path("sub")));
        // No folder is given to the list in this test; it starts from the process's current
        // directory, which must therefore be set before the list is made.
        QVERIFY(::chdir(root().c_str()) == 0);
        QWidget window;
        auto* before = new QPushButton("before", &window);
        auto* folders = new TDirectoryListBox(&window);
        folders->setGeometry(0, 30, 145, 209);
        window.resize(145, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Waits for the starting folder, so that the current row and its rectangle below are those
        // of the finished list and are not replaced while the pixels are compared.
        folders->finishReading();
        before->setFocus(Qt::OtherFocusReason);
        const QModelIndex current = folders->currentIndex();
        QVERIFY(current.isValid());
        // As much of it as is in view: the list scrolls sideways to the name.
        const QRect row = folders->visualRect(current) & folders->viewport()->rect();
        // The highlight's own colour, as its corner shows it without the focus.
        const QRgb fill = folders->viewport()->grab().toImage().pixel(row.left() + 2, row.top());
        // Pixels of the row's edge, top and bottom, in another colour.
        const auto edgeMarks = [&] {
            // Draws the list afresh at each call and counts the pixels along the row's top and
            // bottom edge that differ from the fill. Two pixels are left out at each side. In a
            // row 100 wide, 95 columns are looked at, twice over, so a dotted line on both edges
            // gives about 95 marks, well above the 50 asked for.
            const QImage drawn = folders->viewport()->grab().toImage();
            int marks = 0;
            for (int x = row.left() + 2; x < row.right() - 2; ++x)
                for (const int y : {row.top(), row.bottom()})
                    marks += drawn.pixel(x, y) != fill;
            return marks;
        };
        // Without the focus there must be no mark at all. This also shows that the edge is evenly
        // filled, without which the counts below would mean nothing.
        QCOMPARE(edgeMarks(), 0);

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(folders->hasFocus());
        QCOMPARE(folders->currentIndex(), current);
        QVERIFY2(edgeMarks() > row.width() / 2, "no focus rectangle on the highlighted row");

        // The folder read again, its rows shown anew, the mark stays.
        QSignalSpy read(folders, &TDirectoryListBox::ReadingDone);
        // Has the folder read again as a change on the disk would. The spy was made before, so the
        // notice cannot be missed, and the edge is looked at only when the rows have been
        // replaced.
        folders->Core().followDisk();
        QVERIFY(read.wait(10000));
        QVERIFY(folders->hasFocus());
        QVERIFY2(edgeMarks() > row.width() / 2, "the focus rectangle went with the reading");

        // Shift+Tab goes back to the button. The row stays highlighted, but its focus rectangle
        // must go.
        QTest::keyClick(folders, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(before->hasFocus());
        QCOMPARE(edgeMarks(), 0);
    }

    void firstArrowKey_data() {
        QTest::addColumn<QString>("list"); // "files" or "folders"
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected"); // -1: the row of the folder shown

        // In a file list with nothing selected, the first arrow key picks the first file whichever
        // way it points. Without this, Down would pass over "a.icl" or Up would do nothing.
        QTest::newRow("file list, Down after tabbing in") << "files" << int(Qt::Key_Down) << 0;
        QTest::newRow("file list, Up after tabbing in") << "files" << int(Qt::Key_Up) << 0;
        QTest::newRow("folder list, Down with the highlight cleared")
            << "folders" << int(Qt::Key_Down) << -1;
    }

    void firstArrowKey() {
        QFETCH(QString, list);
        QFETCH(int, key);
        QFETCH(int, selected);
        for (const char* file : {"a.icl", "b.icl", "c.icl"})
            QVERIFY(makeFile(path(file)));
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(::chdir(root().c_str()) == 0);
        QWidget window;
        auto* before = new QPushButton("before", &window);
        // Held as a QListView, the base both lists share, so that the same steps serve either. The
        // model, the selection and the focus are all this test needs.
        QListView* view = nullptr;
        if (list == "files")
            view = new TFileListBox(&window);
        else
            view = new TDirectoryListBox(&window);
        view->setGeometry(0, 30, 145, 209);
        window.resize(145, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // clearSelection() takes the highlight away but leaves the current row where it is. The
        // arrow key must then highlight a row again, and in the folder list that is the folder
        // shown, not the one below it.
        view->clearSelection();
        before->setFocus(Qt::OtherFocusReason);

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key(key));

        const QModelIndexList chosen = view->selectionModel()->selectedIndexes();
        QCOMPARE(chosen.size(), 1);
        // Where the temporary folder lies decides how many rows lead down to it, so the folder
        // list's row is looked up by its path and only the file list's is a fixed number.
        QCOMPARE(chosen.front().row(),
                 selected >= 0 ? selected : rowOfPath(*view->model(), root()));
    }

    // --- The folder list ----------------------------------------------------

    void folderListShowsThePathAndEverySubfolder() {
        QVERIFY(makeFolder(path("cur")));
        // Upper and lower case are mixed on purpose: the expected order ".hidden", "alpha",
        // "Beta", "link" ignores case, while by byte value "Beta" would come before "alpha".
        // Hidden folders are shown, unlike hidden files in the file list.
        for (const char* folder : {"cur/Beta", "cur/.hidden", "cur/alpha"})
            QVERIFY(makeFolder(path(folder)));
        // A link to a folder belongs among the subfolders. The plain file, the link to it and the
        // link that leads nowhere are made to be left out.
        QVERIFY(makeLink(path("cur/alpha"), path("cur/link")));
        QVERIFY(makeFile(path("cur/file.icl")));
        QVERIFY(makeLink(path("cur/file.icl"), path("cur/fileLink")));
        QVERIFY(makeLink(path("cur/gone"), path("cur/dangling")));

        TDirectoryListBox list;
        QVERIFY(list.setDirectory(path("cur")));

        // The leading slash yields an empty first part, which is skipped, since "/" has a row of
        // its own. For "/tmp/t/cur" there are 3 components, so the rows "/", "tmp", "t" and "cur"
        // have the depths 0 to 3 and "cur" is row 3.
        const QStringList components = pathOf(path("cur")).split('/', Qt::SkipEmptyParts);
        const auto depth = static_cast<int>(components.size());
        QStringList expectedTexts{"/"};
        expectedTexts << components << QStringList{".hidden", "alpha", "Beta", "link"};
        QList<int> expectedDepths;
        for (int level = 0; level <= depth; ++level)
            expectedDepths << level;
        // Four copies of the same depth, one for each subfolder listed: all of them lie one level
        // below the folder shown. Another folder made above needs this number raised.
        expectedDepths << QList<int>(4, depth + 1);
        const QAbstractItemModel& model = *list.model();
        QCOMPARE(rowTexts(model), expectedTexts);
        QCOMPARE(rowDepths(model), expectedDepths);
        QCOMPARE(rowPath(model, 0), std::string("/"));
        QCOMPARE(rowPath(model, depth), path("cur"));
        QCOMPARE(rowPath(model, depth + 1), path("cur/.hidden"));
        QCOMPARE(list.currentIndex().row(), depth);

        // Two copies of one QIcon have the same cache key, so the key tells whether rows share an
        // icon without comparing pixels. Folders on the way down share the open one; the
        // subfolders, the link included, share another.
        const auto icon = [&](int row) {
            return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey();
        };
        QCOMPARE(icon(0), icon(depth));
        QVERIFY(icon(depth) != icon(depth + 1));
        QCOMPARE(icon(depth + 1), icon(depth + 4));
    }

    // The folder glyph is drawn on the pixels it is painted on: at a scale
    // factor of 2 its 16 design pixels are 32, each shape in its own colour
    // where the grid puts it, and nothing outside it.
    void folderGlyphsAreDrawnAtEveryScale_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QPoint>("inside"); // on the glyph's 16 by 16 grid
        QTest::addColumn<QColor>("fill");
        QTest::newRow("closed folder") << false << QPoint(8, 10) << QColor(255, 214, 90);
        // The open folder is tried at two points, as its back and its flap are separate shapes in
        // different colours. A shape shifted or left out would show the other colour, or nothing,
        // at one of them.
        QTest::newRow("open folder, its back") << true << QPoint(3, 6) << QColor(224, 176, 48);
        QTest::newRow("open folder, its flap") << true << QPoint(8, 11) << QColor(255, 232, 144);
    }

    void folderGlyphsAreDrawnAtEveryScale() {
        QFETCH(bool, open);
        QFETCH(QPoint, inside);
        QFETCH(QColor, fill);
        QVERIFY(makeFolder(path("shown")));
        QVERIFY(makeFolder(path("shown/sub")));
        TDirectoryListBox list;
        QVERIFY(list.setDirectory(path("shown")));
        const QAbstractItemModel& model = *list.model();
        // The glyph depends on the row: the folder shown has the open one and a folder inside it
        // the closed one.
        const int row = rowOfPath(model, open ? path("shown") : path("shown/sub"));
        QVERIFY(row >= 0);
        const QIcon glyph = model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();

        for (const int scale : {1, 2}) {
            QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
            // With the ratio set, the painter works in units of the 16 by 16 grid while the image
            // has 32 by 32 pixels at scale 2. The image starts transparent, so what the glyph
            // leaves alone can be told from what it paints.
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            {
                // The painter lives in a block of its own so that it has finished with the image
                // before the pixels are read.
                QPainter painter(&image);
                glyph.paint(&painter, QRect(0, 0, 16, 16));
            }
            // Turns a grid point into a pixel near the middle of its square. At scale 2 the point
            // (8, 10) becomes (16, 20) + (1, 1) = (17, 21); at scale 1 it stays (8, 10). Away from
            // the square's edge no blending with a neighbour can change the colour.
            QCOMPARE(image.pixelColor(inside * scale + QPoint(scale / 2, scale / 2)), fill);
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(image.pixelColor(16 * scale - 1, 0).alpha(), 0);
        }
    }

    void folderListAtTheRoot() {
        TDirectoryListBox list;
        QVERIFY(list.setDirectory("/"));
        const QAbstractItemModel& model = *list.model();
        QCOMPARE(rowPath(model, 0), std::string("/"));
        // "/" is both the start of the way down and the folder shown, and must have one row, not
        // two. The folders in it then stand at depth 1, as "/tmp" shows.
        QCOMPARE(rowDepths(model).count(0), 1);
        QVERIFY(rowOfPath(model, "/tmp") > 0);
        QCOMPARE(
            model.index(rowOfPath(model, "/tmp"), 0).data(TDirectoryListBox::DepthRole).toInt(), 1);
    }

    void openingAFolder_data() {
        QTest::addColumn<OpenBy>("openBy");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("files");

        QTest::newRow("subfolder by double-click")
            << OpenBy::DoubleClick << "start/sub" << QStringList{"in.icl"};
        QTest::newRow("subfolder by Enter")
            << OpenBy::Enter << "start/sub" << QStringList{"in.icl"};
        // An empty target stands for the test's root, the parent of "start". Its row lies on the
        // way down, above the folder shown, so this opens a folder by going up.
        QTest::newRow("parent on the path by Return")
            << OpenBy::Return << "" << QStringList{"up.icl"};
        QTest::newRow("parent on the path by double-click")
            << OpenBy::DoubleClick << "" << QStringList{"up.icl"};
    }

    void openingAFolder() {
        QFETCH(OpenBy, openBy);
        QFETCH(QString, target);
        QFETCH(QStringList, files);
        QVERIFY(makeFolder(path("start")));
        QVERIFY(makeFolder(path("start/sub")));
        QVERIFY(makeFile(path("start/sub/in.icl")));
        QVERIFY(makeFile(path("start/here.icl")));
        QVERIFY(makeFile(path("up.icl")));
        const std::string targetPath = target.isEmpty() ? root() : path(target);

        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        TFileListBox fileList;
        fileList.setMask("*.icl");
        folders.setFileList(&fileList);
        QVERIFY(folders.setDirectory(path("start")));
        QCOMPARE(listed(fileList), QStringList{"here.icl"});
        // Connected after the first setDirectory(), so that only the gesture is recorded. The
        // comparison with a list of one element also finds a folder that is announced twice.
        std::vector<std::string> announced;
        connect(&folders, &TDirectoryListBox::DirectoryChanged, &folders,
                [&](const std::string& folder) { announced.push_back(folder); });
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

        const QModelIndex row = folders.model()->index(rowOfPath(*folders.model(), targetPath), 0);
        QVERIFY(row.isValid());
        if (openBy == OpenBy::DoubleClick) {
            // The temporary folder may lie so deep that the row is below the visible part. Its
            // rectangle would then lie outside the viewport, and the double-click would miss the
            // list.
            folders.scrollTo(row);
            testsupport::doubleClick(folders, folders.visualRect(row).center());
        } else {
            folders.setCurrentIndex(row);
            QTest::keyClick(&folders, openBy == OpenBy::Enter ? Qt::Key_Enter : Qt::Key_Return);
        }

        // The working folder, the folder list and the file list must agree straight after the
        // gesture, with no wait for ReadingDone. Only the names need the reading, and listed()
        // waits for that by itself.
        QCOMPARE(sys::workingFolder(), targetPath);
        QCOMPARE(folders.Directory(), targetPath);
        QCOMPARE(fileList.Directory(), targetPath);
        QCOMPARE(listed(fileList), files);
        QCOMPARE(announced, std::vector<std::string>{targetPath});
    }

    void folderWithANameThatIsNotUtf8() {
        const std::string folder = root() + "/dossier \xE9t\xE9";
        QVERIFY(makeFolder(folder));
        TDirectoryListBox list;
        QVERIFY(list.setDirectory(root()));
        const int row = rowOfPath(*list.model(), folder);
        QVERIFY(row > 0);

        // The path goes from the row's role back into setDirectory() byte for byte. Had it passed
        // through the display text, the byte E9 would return as the two bytes of a UTF-8 "é" and
        // name a folder that does not exist.
        QVERIFY(list.setDirectory(rowPath(*list.model(), row)));
        QCOMPARE(sys::workingFolder(), folder);
        QCOMPARE(list.Directory(), folder);
    }

    void folderThatCannotBeOpened_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("error");
        // No permission bits are negative, so -1 can say that the folder is not to be made at all.
        const int missing = -1;
        QTest::newRow("no permissions") << 0 << EACCES;
        // These modes are octal and concern the owner. 0100 lets the folder be entered but its
        // names not be listed; 0400 lets the names be read but nothing in it be reached. Either
        // half alone must count as a folder that cannot be opened.
        QTest::newRow("may enter, may not read") << 0100 << EACCES;
        QTest::newRow("may read, may not enter") << 0400 << EACCES;
        QTest::newRow("missing folder") << missing << ENOENT;
    }

    void folderThatCannotBeOpened() {
        QFETCH(int, mode);
        QFETCH(int, error);
        QVERIFY(makeFolder(path("start")));
        QVERIFY(makeFile(path("start/here.icl")));
        const std::string locked = path("start/locked");
        if (mode >= 0) {
            QVERIFY(makeFolder(locked));
            QVERIFY(makeFile(locked + "/inside.icl"));
            // Locked only after the file was put in, which would be impossible afterwards. The
            // file gives a wrongly opened folder something to show.
            QVERIFY(lock(locked, static_cast<mode_t>(mode)));
        }
        TDirectoryListBox folders;
        TFileListBox fileList;
        folders.setFileList(&fileList);
        QVERIFY(folders.setDirectory(path("start")));
        const QStringList rowsBefore = rowTexts(*folders.model());
        int announced = 0;
        connect(&folders, &TDirectoryListBox::DirectoryChanged, &folders, [&] { ++announced; });

        // Must stand before setDirectory(), which opens its message inside the call and does not
        // return until the box is closed.
        MessageBoxCloser boxes;
        QVERIFY(!folders.setDirectory(locked));

        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.front().contains(pathOf(locked)), qPrintable(boxes.texts.front()));
        // The reason is compared with strerror()'s own text for the expected error, converted from
        // the locale's encoding, so the check holds in whatever language the system reports it.
        QVERIFY2(boxes.texts.front().contains(QString::fromLocal8Bit(std::strerror(error))),
                 qPrintable(boxes.texts.front()));
        // A failed opening must leave no half-made move behind: the working folder, both lists and
        // their rows are as before, and nothing was announced, so that linked controls are not
        // told of a folder that was never shown.
        QCOMPARE(sys::workingFolder(), path("start"));
        QCOMPARE(folders.Directory(), path("start"));
        QCOMPARE(rowTexts(*folders.model()), rowsBefore);
        QCOMPARE(fileList.Directory(), path("start"));
        QCOMPARE(listed(fileList), QStringList{"here.icl"});
        QCOMPARE(announced, 0);
    }

    void failedOpenLeavesTheShownFolderHighlighted_data() {
        QTest::addColumn<bool>("deleted"); // else locked
        QTest::addColumn<OpenBy>("openBy");
        QTest::newRow("locked folder, Enter") << false << OpenBy::Enter;
        QTest::newRow("locked folder, double-click") << false << OpenBy::DoubleClick;
        QTest::newRow("folder deleted while shown, Enter") << true << OpenBy::Enter;
    }

    void failedOpenLeavesTheShownFolderHighlighted() {
        QFETCH(bool, deleted);
        QFETCH(OpenBy, openBy);
        QVERIFY(makeFolder(path("start")));
        QVERIFY(makeFolder(path("start/bad")));
        QVERIFY(makeFile(path("start/here.icl")));
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        QVERIFY(folders.setDirectory(path("start")));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        if (deleted)
            QCOMPARE(::rmdir(path("start/bad").c_str()), 0);
        else
            QVERIFY(lock(path("start/bad")));

        MessageBoxCloser boxes;
        // The index is taken with no turn of the event loop since the folder was removed or
        // locked, so the list still has its row, as it has for a user who is quicker than the
        // notice from the disk.
        const QModelIndex bad =
            folders.model()->index(rowOfPath(*folders.model(), path("start/bad")), 0);
        QVERIFY(bad.isValid());
        QSignalSpy read(&folders, &TDirectoryListBox::ReadingDone);
        if (openBy == OpenBy::DoubleClick) {
            testsupport::doubleClick(folders, folders.visualRect(bad).center());
        } else {
            folders.setCurrentIndex(bad);
            QTest::keyClick(&folders, Qt::Key_Enter);
        }
        // The gesture does not wait for the reading; its notice says how it went.
        QVERIFY(read.count() > 0 || read.wait(10000));

        QCOMPARE(boxes.texts.size(), 1);
        const int startRow = rowOfPath(*folders.model(), path("start"));
        // The current row and the highlighted one are separate things in Qt and can drift apart:
        // the current row may go back while the failed folder still looks chosen. Both are
        // checked, and only one row may be highlighted.
        QCOMPARE(folders.currentIndex().row(), startRow);
        const QModelIndexList highlighted = folders.selectionModel()->selectedIndexes();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.front().row(), startRow);
    }

    // --- The folder shown is the browser's own --------------------------------

    void theFolderShownIsNotHeld() {
        QVERIFY(makeFolder(path("start")));
        QVERIFY(makeFolder(path("start/shown")));
        QVERIFY(::chdir(path("start").c_str()) == 0);
        TDirectoryListBox folders;
        TFileListBox fileList;
        folders.setFileList(&fileList);
        // There is no form here to load the controls, so the steps are called by hand: the links
        // are resolved, the list is told that they are, and the reading of the starting folder is
        // waited for.
        folders.resolveLinks(folders);
        folders.linksResolved();
        folders.finishReading();
        QCOMPARE(folders.Directory(), path("start"));
        QCOMPARE(sys::workingFolder(), path("start"));
        // Once the browser has taken over the starting folder as its own, the process itself
        // stands in "/". From here on processDirectory() and sys::workingFolder() are two
        // different things.
        QCOMPARE(processDirectory(), std::string("/"));

        QVERIFY(folders.setDirectory(path("start/shown")));

        // A current directory in the folder shown would keep its disk busy
        // for umount, and make "./" follow every step of the browser.
        QCOMPARE(processDirectory(), std::string("/"));
        QCOMPARE(sys::workingFolder(), path("start/shown"));
        QCOMPARE(fileList.Directory(), path("start/shown"));
        QCOMPARE(::rename(path("start/shown").c_str(), path("start/renamed").c_str()), 0);
    }

    // --- The starting folder is read in the background ------------------------

    void loadedWindowShowsTheWayDownAtOnceAndItsFilesOnceRead() {
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(makeFile(path("a.icl")));
        QVERIFY(makeFile(path("b.icl")));
        QVERIFY(::chdir(root().c_str()) == 0);
        BrowserForm browser;

        // Nothing read is shown before the event loop runs.
        const auto wayDown = static_cast<int>(filenames::folderRows(root(), {}).size());
        // The way down can be worked out from the path alone: "/tmp/x" gives the three rows "/",
        // "tmp" and "x". So it can be shown before the disk has answered, with the folder itself,
        // the last of the rows, highlighted.
        QCOMPARE(browser.folders->model()->rowCount(), wayDown);
        QCOMPARE(rowPath(*browser.folders->model(), wayDown - 1), root());
        QCOMPARE(browser.folders->currentIndex().row(), wayDown - 1);
        // The file list says that it is being read, on a line that cannot be chosen.
        QCOMPARE(rowTexts(*browser.fileList->model()), QStringList{"Reading…"});
        // With no item flags the line can be neither selected nor made current, so it cannot be
        // mistaken for a file.
        QCOMPARE(browser.fileList->model()->flags(browser.fileList->model()->index(0, 0)),
                 Qt::NoItemFlags);
        QVERIFY(browser.fileList->Reading());
        // Core().count() tells what has been read so far and does not wait, unlike the list's own
        // Count(), which would bring the state under test to an end. The one row in the model is
        // no file, so position 0 has no name either.
        QCOMPARE(browser.fileList->Core().count(), 0);
        QCOMPARE(browser.fileList->Core().fileName(0), std::string());

        QSignalSpy read(browser.folders, &TDirectoryListBox::ReadingDone);
        // The event loop has not run since the form was constructed, so the notice is still to
        // come and waiting for it is enough.
        QVERIFY(read.wait(10000));
        QCOMPARE(rowTexts(*browser.fileList->model()), (QStringList{"a.icl", "b.icl"}));
        QCOMPARE(subfolderNames(*browser.folders->model(), root()), QStringList{"sub"});
        QCOMPARE(browser.folders->currentIndex().row(), wayDown - 1);
    }

    void readingMeanwhile_data() {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");

        QTest::newRow("nothing") << Meanwhile::Nothing << QStringList{"a.icl", "b.icl"} << "";
        QTest::newRow("its files asked for")
            << Meanwhile::FilesAskedFor << QStringList{"a.icl", "b.icl"} << "";
        QTest::newRow("another mask") << Meanwhile::AnotherMask << QStringList{"notes.txt"} << "";
        // The file expected is the one inside "sub". The starting folder's files would be listed
        // if its reading, though older, were allowed to overwrite the newer folder.
        QTest::newRow("another folder opened")
            << Meanwhile::AnotherFolderOpened << QStringList{"inner.icl"} << "sub";
    }

    void readingMeanwhile() {
        QFETCH(Meanwhile, meanwhile);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QVERIFY(makeFolder(path("sub")));
        for (const char* file : {"sub/inner.icl", "a.icl", "b.icl", "notes.txt"})
            QVERIFY(makeFile(path(file)));
        QVERIFY(::chdir(root().c_str()) == 0);
        BrowserForm browser;
        // Each case acts straight after construction, before the event loop has run, and so while
        // the notice of the starting folder's reading is outstanding.
        switch (meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::FilesAskedFor:
            // The answer waits for the reading.
            QCOMPARE(browser.fileList->Count(), 2);
            QCOMPARE(browser.fileList->Item(1), std::string("b.icl"));
            break;
        case Meanwhile::AnotherMask:
            // The reading under way was started for "*.icl". Its result must not be shown once the
            // mask has changed: only "notes.txt" may be listed at the end.
            browser.fileList->setMask("*.txt");
            break;
        case Meanwhile::AnotherFolderOpened:
            QVERIFY(browser.folders->setDirectory(path("sub")));
            break;
        }
        const std::string shown = folder.isEmpty() ? root() : path(folder);

        // The reading's own notice, whenever it comes, changes nothing after.
        QSignalSpy foldersRead(browser.folders, &TDirectoryListBox::ReadingDone);
        // Each list has its own reading, which may have ended already or may never have been
        // needed. Reading() is asked first, since waiting for a signal that has been sent would
        // run into the time limit. The spy is made before the question, so nothing falls in
        // between.
        QVERIFY(!browser.folders->Reading() || foldersRead.wait(10000));
        QSignalSpy filesRead(browser.fileList, &TFileListBox::ReadingDone);
        QVERIFY(!browser.fileList->Reading() || filesRead.wait(10000));
        QCOMPARE(browser.folders->Directory(), shown);
        QCOMPARE(browser.fileList->Directory(), shown);
        QCOMPARE(listed(*browser.fileList), files);
        QCOMPARE(rowPath(*browser.folders->model(), browser.folders->currentIndex().row()), shown);
    }

    void windowClosedWhileItsFolderIsRead() {
        QVERIFY(makeFile(path("a.icl")));
        QVERIFY(::chdir(root().c_str()) == 0);
        // Every form is destroyed right after it was constructed, with no turn of the event loop,
        // so its reading is left without a window. Twenty of them make it likely that some
        // readings end before, and some after, their window has gone.
        for (int window = 0; window < 20; ++window)
            BrowserForm browser;
        // The readings' notices find no window; a window loaded after them reads its own.
        BrowserForm browser;
        QSignalSpy read(browser.folders, &TDirectoryListBox::ReadingDone);
        QVERIFY(read.wait(10000));
        QCOMPARE(rowTexts(*browser.fileList->model()), QStringList{"a.icl"});
    }

    void startingFolderThatCannotBeRead() {
        QVERIFY(makeFolder(path("closed")));
        QVERIFY(makeFile(path("closed/inside.icl")));
        // The process enters the folder while it is still open; its permissions are cut down
        // afterwards.
        QVERIFY(::chdir(path("closed").c_str()) == 0);
        // As a folder of another user's at 0711 is to this one: it may be entered, not read.
        QVERIFY(lock(path("closed"), 0100));
        MessageBoxCloser boxes;

        QWidget window;
        auto* folders = new TDirectoryListBox(&window);
        // The file list is here a child of the folder list and is handed over by pointer, not by
        // name, so resolving the links has no name to look up for it.
        auto* fileList = new TFileListBox(folders);
        folders->setFileList(fileList);
        folders->resolveLinks(window);
        window.show();

        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 10000);
        QVERIFY2(boxes.texts.front().startsWith("Cannot open the folder \"" +
                                                pathOf(path("closed")) + "\""),
                 qPrintable(boxes.texts.front()));
        QVERIFY2(boxes.texts.front().contains(QString::fromLocal8Bit(std::strerror(EACCES))),
                 qPrintable(boxes.texts.front()));
        // The way down to it is still shown, the folder itself highlighted.
        QCOMPARE(rowPath(*folders->model(), folders->currentIndex().row()), path("closed"));
        QCOMPARE(fileList->Count(), 0);
        // Fifty milliseconds are about ten ticks of the box closer. A second message about the
        // same folder would be found and counted in that time.
        QTest::qWait(50);
        QCOMPARE(boxes.texts.size(), 1);
    }

    // --- No folder is read on the window's thread -----------------------------

    // A folder on a share that does not answer, opened by a double-click: the
    // window goes on answering, the lists say what is being read, nothing can
    // be installed meanwhile, and once the bound has passed the folder is
    // reported once and the lists go back.
    void aFolderThatNeverAnswersIsReportedOnceWhileTheWindowGoesOn() {
        QVERIFY(makeFolder(path("start")));
        QVERIFY(makeFolder(path("start/share")));
        QVERIFY(makeFile(path("start/here.icl")));
        QVERIFY(makeFile(path("start/share/there.icl")));
        QVERIFY(::chdir(path("start").c_str()) == 0);
        BrowserForm browser;
        QSignalSpy read(browser.folders, &TDirectoryListBox::ReadingDone);
        QVERIFY(browser.showBesideEachOther(read));

        const std::string share = path("start/share");
        // The promise stands for the share's answer. Its future is shared because more than one
        // holder has to be able to wait on it: the reader may be copied, while a plain future can
        // only be moved.
        std::promise<void> answer;
        const std::shared_future<void> answered = answer.get_future().share();
        // Put in place after the starting folder has been read in the ordinary way, so that only
        // "share" stalls. The bound is the program's own, which makes the test last as long as a
        // user would wait.
        browser.folders->Core().setReader(testsupport::readerStalledAt(share, answered),
                                          browser::readingBound);
        MessageBoxCloser boxes;
        int ticks = 0;
        QTimer ticking;
        // Counts turns of the window's event loop. If a folder were read on this thread, the timer
        // could not fire until the reading had ended.
        connect(&ticking, &QTimer::timeout, &ticking, [&ticks] { ++ticks; });
        ticking.start(20);
        // The spy still holds the notice of the starting folder. Cleared, it counts only the
        // reading that the double-click begins.
        read.clear();

        const int shareRow = rowOfPath(*browser.folders->model(), share);
        QVERIFY(shareRow >= 0);
        testsupport::doubleClickRow(*browser.folders, shareRow);

        // The double-click has returned while the folder is still being read.
        QVERIFY(browser.folders->Reading());
        // The lists move to the new folder at once and show that it is being read, before it is
        // known whether it can be. The move is taken back below when the bound has passed.
        QCOMPARE(browser.folders->Directory(), share);
        QCOMPARE(sys::workingFolder(), share);
        QCOMPARE(browser.fileList->Directory(), share);
        QCOMPARE(rowTexts(*browser.fileList->model()), QStringList{"Reading…"});
        // A click on the "Reading…" line must choose nothing: the empty file name is what keeps
        // the user from acting on a file that is not there yet.
        testsupport::clickRow(*browser.fileList, 0);
        QCOMPARE(browser.fileList->FileName(), std::string());

        // The reading is given up after one bound; three leave room for a slow machine. During the
        // wait the event loop runs, which lets the ticks be counted and the message box be closed.
        QVERIFY(read.wait(3 * browser::readingBound.count()));
        QVERIFY2(ticks > 1, "the window's events did not run while the folder was read");
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.front().startsWith("Cannot open the folder \"" + pathOf(share) + "\""),
                 qPrintable(boxes.texts.front()));
        // After the failure everything returns to the folder shown before, the working folder and
        // the highlighted row included, and its files are listed again.
        QCOMPARE(browser.folders->Directory(), path("start"));
        QCOMPARE(sys::workingFolder(), path("start"));
        QCOMPARE(browser.fileList->Directory(), path("start"));
        QCOMPARE(rowTexts(*browser.fileList->model()), QStringList{"here.icl"});
        QCOMPARE(rowPath(*browser.folders->model(), browser.folders->currentIndex().row()),
                 path("start"));
        // Lets the stalled reading end, now that the checks are done. Given sooner, the answer
        // would let the folder open normally and there would be no failure to report.
        answer.set_value();
    }

    // --- The folder as the user browsed it ---------------------------------------

    // A folder linked in is shown, and its files handed on, by the path the
    // user took to it, as file managers do: not by where the link leads.
    void aLinkedFolderKeepsThePathTheUserBrowsed() {
        QVERIFY(makeFolder(path("prefix")));
        QVERIFY(makeFolder(path("prefix/drive_c")));
        QVERIFY(makeFolder(path("elsewhere")));
        QVERIFY(makeFolder(path("elsewhere/icons")));
        QVERIFY(makeFile(path("elsewhere/icons/sym.icl")));
        QVERIFY(makeLink(path("elsewhere/icons"), path("prefix/drive_c/linkicons")));
        QVERIFY(::chdir(path("prefix/drive_c").c_str()) == 0);
        BrowserForm browser;
        QSignalSpy read(browser.folders, &TDirectoryListBox::ReadingDone);
        QVERIFY(browser.showBesideEachOther(read));
        // The starting folder's notice is dropped, so that the condition after the double-click
        // can be met only by the linked folder's reading.
        read.clear();

        const std::string linked = path("prefix/drive_c/linkicons");
        const int row = rowOfPath(*browser.folders->model(), linked);
        QVERIFY(row >= 0);
        testsupport::doubleClickRow(*browser.folders, row);
        QVERIFY(read.count() > 0 || read.wait(10000));

        QCOMPARE(browser.folders->Directory(), linked);
        QCOMPARE(sys::workingFolder(), linked);
        QCOMPARE(rowPath(*browser.folders->model(), browser.folders->currentIndex().row()), linked);
        // After the row of "drive_c" comes the linked folder alone: it is the next step on the way
        // down and has no subfolders. Were the link followed, the way down would run through
        // "elsewhere" and "drive_c" would not be on it.
        QCOMPARE(subfolderNames(*browser.folders->model(), path("prefix/drive_c")),
                 QStringList{"linkicons"});
        // The file is handed on below the link as well, so what the user is shown and what the
        // program opens are the same path.
        testsupport::clickRow(*browser.fileList, 0);
        QCOMPARE(browser.fileList->FileName(), linked + "/sym.icl");
    }

    // Started in a linked folder from a shell, the browser starts where the
    // shell says it is ($PWD), as long as that names the same folder.
    void startsAtTheShellsNameForTheCurrentFolder_data() {
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("$PWD names the current folder by a link") << true;
        QTest::newRow("$PWD names another folder") << false;
    }

    void startsAtTheShellsNameForTheCurrentFolder() {
        QFETCH(bool, sameFolder);
        QVERIFY(makeFolder(path("real")));
        QVERIFY(makeFolder(path("other")));
        QVERIFY(makeLink(path("real"), path("link")));
        QVERIFY(makeLink(path("other"), path("otherlink")));
        const QByteArray savedPwd = qgetenv("PWD");
        QVERIFY(::chdir(path("real").c_str()) == 0);
        // chdir() went to the real path, and getcwd() would give that. $PWD then names either a
        // link that leads to the same folder, which is to be preferred, or a link that leads to
        // another, which must be ignored.
        qputenv("PWD", QByteArray::fromStdString(path(sameFolder ? "link" : "otherlink")));
        BrowserForm browser;
        // Put back as soon as the form is constructed: the starting path is settled by then, and a
        // failing check further down cannot leave the changed value to later tests.
        qputenv("PWD", savedPwd);
        QSignalSpy read(browser.folders, &TDirectoryListBox::ReadingDone);
        QVERIFY(read.wait(10000));
        const std::string expected = sameFolder ? path("link") : path("real");
        QCOMPARE(browser.folders->Directory(), expected);
        QCOMPARE(browser.fileList->Directory(), expected);
        QCOMPARE(rowPath(*browser.folders->model(), browser.folders->currentIndex().row()), expected);
    }

    void deepFolderNameScrolledIntoView() {
        std::string deep = root();
        // Thirty levels of 8 pixels indent the last name by at least 240, and the list is only 145
        // wide, so the name cannot be seen without scrolling sideways. Each folder is made inside
        // the one before, so they are made one at a time.
        for (int level = 1; level <= 30; ++level) {
            deep += "/level" + std::to_string(level);
            QVERIFY(makeFolder(deep));
        }
        QVERIFY(makeFolder(deep + "/inner"));
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

        QVERIFY(folders.setDirectory(deep));

        QCOMPARE(rowPath(*folders.model(), folders.currentIndex().row()), deep);
        QVERIFY2(nameInView(folders), qPrintable(nameBounds(folders)));

        // Back near the top, where the rows fit, nothing is scrolled away.
        QVERIFY(folders.setDirectory("/"));
        QCOMPARE(folders.horizontalScrollBar()->value(), 0);
    }

    // --- Following the disk -------------------------------------------------

    void listsFollowTheDisk_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("shownAfter"); // under the test's root; empty for the root
        QTest::addColumn<QStringList>("foldersAfter");
        QTest::addColumn<QStringList>("filesAfter");

        // The files of the folder shown before the change; the rows add to them or take from them.
        const QStringList files{"a.icl", "b.icl", "c.icl"};
        QTest::newRow("a file added") << Change::AddFile << "middle/shown" << QStringList{"sub"}
                                      << (files + QStringList{"new.icl"});
        QTest::newRow("a file removed") << Change::RemoveFile << "middle/shown"
                                        << QStringList{"sub"} << QStringList{"b.icl", "c.icl"};
        QTest::newRow("a folder added")
            << Change::AddFolder << "middle/shown" << QStringList{"new folder", "sub"} << files;
        // When the folder shown is gone, the lists move up to the nearest folder on its way that
        // still exists, here "middle", and show its content. A renamed folder is treated the same:
        // it is not followed to its new name.
        QTest::newRow("the folder shown removed")
            << Change::RemoveShown << "middle" << QStringList{"other"} << QStringList{"up.icl"};
        QTest::newRow("the folder shown renamed")
            << Change::RenameShown << "middle" << QStringList{"other", "renamed"}
            << QStringList{"up.icl"};
        // Here "middle" is gone from its place too, so the search goes one step further up, to the
        // test's root. That holds only "elsewhere" and no file that fits the mask.
        QTest::newRow("the folder shown removed, its parent moved away")
            << Change::RemoveShownAndMoveParent << "" << QStringList{"elsewhere"} << QStringList{};
    }

    void listsFollowTheDisk() {
        QFETCH(Change, change);
        QFETCH(QString, shownAfter);
        QFETCH(QStringList, foldersAfter);
        QFETCH(QStringList, filesAfter);
        for (const char* folder : {"middle", "middle/shown", "middle/shown/sub", "middle/other"})
            QVERIFY(makeFolder(path(folder)));
        for (const char* file :
             {"middle/shown/a.icl", "middle/shown/b.icl", "middle/shown/c.icl", "middle/up.icl"})
            QVERIFY(makeFile(path(file)));
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        TFileListBox fileList;
        fileList.setMask("*.icl");
        folders.setFileList(&fileList);
        QVERIFY(folders.setDirectory(path("middle/shown")));
        // Selects "b.icl", the second of three. It is to be kept by its name: after "a.icl" is
        // removed it is the first, and index 1 would be "c.icl".
        fileList.setItemIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

        switch (change) {
        case Change::AddFile:
            QVERIFY(makeFile(path("middle/shown/new.icl")));
            break;
        case Change::RemoveFile:
            QCOMPARE(::unlink(path("middle/shown/a.icl").c_str()), 0);
            break;
        case Change::AddFolder:
            QVERIFY(makeFolder(path("middle/shown/new folder")));
            break;
        case Change::RemoveShown:
            // remove_all() returns how many entries it removed: the three files, "sub" and "shown"
            // itself make 5. Another number would mean that the test did not start from what it
            // describes.
            QCOMPARE(std::filesystem::remove_all(path("middle/shown")), 5u);
            break;
        case Change::RenameShown:
            QCOMPARE(::rename(path("middle/shown").c_str(), path("middle/renamed").c_str()), 0);
            break;
        case Change::RemoveShownAndMoveParent:
            QCOMPARE(std::filesystem::remove_all(path("middle/shown")), 5u);
            QVERIFY(makeFolder(path("elsewhere")));
            QCOMPARE(::rename(path("middle").c_str(), path("elsewhere/middle").c_str()), 0);
            break;
        }

        const std::string folder = shownAfter.isEmpty() ? root() : path(shownAfter);
        // The folder, the files and the subfolders are each waited for, because they need not
        // arrive in the same turn of the event loop. The checks without a wait come after them.
        QTRY_COMPARE_WITH_TIMEOUT(folders.Directory(), folder, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(listed(fileList), filesAfter, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(subfolderNames(*folders.model(), folder), foldersAfter, 10000);
        QCOMPARE(fileList.Directory(), folder);
        QCOMPARE(sys::workingFolder(), folder);
        // The folder shown stays highlighted, and the file selected before
        // stays selected where it is still listed.
        QCOMPARE(rowPath(*folders.model(), folders.currentIndex().row()), folder);
        // "b.icl" is among the expected files just where the folder shown has stayed. In the other
        // rows the lists have moved to another folder, and no file there may be selected in its
        // stead.
        if (filesAfter.contains("b.icl"))
            QCOMPARE(fileList.FileName(), path("middle/shown/b.icl"));
        else
            QCOMPARE(fileList.ItemIndex(), -1);
    }

    // A list on its way to the screen watches its folders only once it is
    // painted; what changed in them before that is read then all the same.
    void changesBeforeTheFirstPaintingAreRead() {
        QVERIFY(makeFolder(path("shown")));
        QVERIFY(makeFile(path("shown/a.icl")));
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        TFileListBox fileList;
        fileList.setMask("*.icl");
        folders.setFileList(&fileList);
        QVERIFY(folders.setDirectory(path("shown")));
        QCOMPARE(listed(fileList), QStringList{"a.icl"});

        // The window was asked to show itself but the event loop has not run since, so nothing has
        // been painted yet. Both changes therefore fall between the first reading and the start of
        // the watching.
        QVERIFY(makeFile(path("shown/new.icl")));
        QVERIFY(makeFolder(path("shown/sub")));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

        QTRY_COMPARE_WITH_TIMEOUT(listed(fileList), (QStringList{"a.icl", "new.icl"}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(subfolderNames(*folders.model(), path("shown")),
                                  QStringList{"sub"}, 10000);
    }

    // A file system mounted on the folder shown, or unmounted from it,
    // changes nothing its watches see: the mount table's notice reads the
    // folder again. The kernel gives that notice as POLLPRI on the mount
    // table; a test may mount nothing, so a socket's urgent byte raises the
    // same condition, and the reading finds what a mount would have shown.
    void aChangeOfTheMountTableReadsTheFolderAgain() {
        QVERIFY(makeFolder(path("shown")));
        QVERIFY(makeFolder(path("shown/beneath")));
        // The list's notice gets ends[1] and the test keeps ends[0] to send from. Only ends[0] is
        // closed at the end of the test, as the other end was handed over.
        int ends[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        folders.followMounts(std::make_unique<sys::posix::MountNotice>(ends[1]));
        // The reader runs on another thread while the test sets the flag, hence the atomic. It is
        // held by a shared pointer so that it lives as long as a copy of the reader does, even one
        // that outlasts the test.
        const auto mounted = std::make_shared<std::atomic<bool>>(false);
        const browser::Reader system = browser::systemReader();
        // Set before the folder is opened, so that every reading of it goes through this reader.
        // Files are read by the system's own function and only the folder's listing is touched.
        folders.Core().setReader(
            {.folder =
                 [mounted, read = system.folder, mountPoint = path("shown")](
                     const std::string& folder, const std::optional<filenames::FileMask>& mask) {
                     // The folder is really read and then, while "mounted", its subfolders are
                     // replaced, and only for the mount point itself. Other folders on the way
                     // give their true content.
                     filenames::FolderListing listing = read(folder, mask);
                     if (*mounted && folder == mountPoint)
                         listing.subfolders = {"on the disk"};
                     return listing;
                 },
             .files = system.files},
            browser::readingBound);
        QVERIFY(folders.setDirectory(path("shown")));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QCOMPARE(subfolderNames(*folders.model(), path("shown")), QStringList{"beneath"});

        *mounted = true;
        // The flag is set before the byte is sent. The other way round, the reading could begin
        // first, find the old content, and no further notice would follow.
        QCOMPARE(::send(ends[0], "m", 1, MSG_OOB), 1);
        QTRY_COMPARE_WITH_TIMEOUT(subfolderNames(*folders.model(), path("shown")),
                                  QStringList{"on the disk"}, 10000);
        // Takes the urgent byte out of the socket again. As long as it lies there the condition
        // stays raised, and the second byte could not be told from the first.
        char urgent = 0;
        QCOMPARE(::recv(ends[1], &urgent, 1, MSG_OOB), 1);

        // Unmounted again: the folder beneath shows once more.
        *mounted = false;
        QCOMPARE(::send(ends[0], "u", 1, MSG_OOB), 1);
        QTRY_COMPARE_WITH_TIMEOUT(subfolderNames(*folders.model(), path("shown")),
                                  QStringList{"beneath"}, 10000);
        QCOMPARE(::recv(ends[1], &urgent, 1, MSG_OOB), 1);
        // The notice is given up before the socket's other end is closed, so that the closing is
        // not watched as yet another event.
        folders.followMounts(nullptr);
        ::close(ends[0]);
    }

    void aBurstOfChangesIsReadOnce() {
        QVERIFY(makeFolder(path("shown")));
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        TFileListBox fileList;
        fileList.setMask("*.icl");
        folders.setFileList(&fileList);
        QVERIFY(folders.setDirectory(path("shown")));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        int readings = 0;
        // A reading replaces the model's rows in one go, which the model announces as a reset.
        // Connected after the folder was opened, the counter starts with the changes alone.
        connect(fileList.model(), &QAbstractItemModel::modelReset, &fileList,
                [&readings] { ++readings; });

        // Enough files that one reading per file would stand out clearly: the limit checked below
        // is 1000 / 10 = 100 readings.
        constexpr int copied = 1000;
        for (int file = 0; file < copied; ++file)
            QVERIFY(makeFile(path("shown/copy" + QString::number(file) + ".icl")));

        QTRY_COMPARE_WITH_TIMEOUT(fileList.Count(), copied, 20000);
        // Each reading follows a pause that gathers the changes after it: a
        // few readings, however slowly the files arrive, not one per file.
        QVERIFY2(readings < copied / 10, qPrintable(QString::number(readings)));
    }

    void selectionAndScrollingSurviveAChange() {
        QVERIFY(makeFolder(path("shown")));
        // Counting from 100 gives every name three digits, "f100" to "f159", so that the order by
        // name is the order by number. Row 40 is therefore "f140.icl", the name expected at the
        // end.
        for (int file = 0; file < 60; ++file)
            QVERIFY(makeFile(path("shown/f" + QString::number(100 + file) + ".icl")));
        Shown<TDirectoryListBox> shown;
        TDirectoryListBox& folders = *shown.control;
        auto* fileList = new TFileListBox(&shown.window);
        fileList->setGeometry(150, 0, 145, 209);
        shown.window.resize(300, 209);
        fileList->setMask("*.icl");
        folders.setFileList(fileList);
        QVERIFY(folders.setDirectory(path("shown")));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        fileList->setItemIndex(40);
        // Row 40 is brought to the top, which leaves the scroll bar well away from 0. Had it
        // stayed at 0, a list that jumped back to the start after a reading would pass unnoticed.
        fileList->scrollTo(fileList->model()->index(40, 0), QAbstractItemView::PositionAtTop);
        const int scrolled = fileList->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        // This name sorts after all the others, so neither the selected row nor those above it
        // move, and the scroll position has to be exactly the same.
        QVERIFY(makeFile(path("shown/z.icl")));

        QTRY_COMPARE_WITH_TIMEOUT(fileList->Count(), 61, 10000);
        QCOMPARE(fileList->FileName(), path("shown/f140.icl"));
        QCOMPARE(fileList->verticalScrollBar()->value(), scrolled);
    }

    // --- Drives -------------------------------------------------------------

    void drivesFromMountInfo_data() {
        QTest::addColumn<QString>("mountInfo");
        QTest::addColumn<QStringList>("roots");

        QTest::newRow("disk root and a second disk")
            << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
               "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
               "24 22 8:17 / /mnt/data rw,relatime shared:2 - xfs /dev/sdb1 rw\n"
            << QStringList{"/", "/mnt/data"};
        // The root of a container is an overlay with no disk device behind it. It is a drive all
        // the same, while everything mounted below it here belongs to the system.
        QTest::newRow("container with an overlay root")
            << "500 400 0:50 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u\n"
               "501 500 0:52 / /proc rw - proc proc rw\n"
               "502 500 0:53 / /dev rw - tmpfs tmpfs rw,mode=755\n"
               "503 502 0:54 / /dev/pts rw - devpts devpts rw\n"
               "504 500 0:55 / /sys ro - sysfs sysfs ro\n"
               "505 504 0:26 / /sys/fs/cgroup ro - cgroup2 cgroup rw\n"
               "506 502 0:51 / /dev/mqueue rw - mqueue mqueue rw\n"
               "507 502 0:56 / /dev/shm rw - tmpfs shm rw,size=65536k\n"
            << QStringList{"/"};
        QTest::newRow("every pseudo file system left out")
            << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 0:2 / /proc rw - proc proc rw\n"
               "3 1 0:3 / /sys rw - sysfs sysfs rw\n"
               "4 1 0:4 / /dev rw - devtmpfs udev rw\n"
               "5 4 0:5 / /dev/pts rw - devpts devpts rw\n"
               "6 3 0:6 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
               "7 6 0:7 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
               "8 3 0:8 / /sys/kernel/security rw - securityfs securityfs rw\n"
               "9 3 0:9 / /sys/kernel/debug rw - debugfs debugfs rw\n"
               "10 3 0:10 / /sys/kernel/tracing rw - tracefs tracefs rw\n"
               "11 4 0:11 / /dev/mqueue rw - mqueue mqueue rw\n"
               "12 3 0:12 / /sys/fs/pstore rw - pstore pstore rw\n"
               "13 3 0:13 / /sys/fs/bpf rw - bpf bpf rw\n"
               "14 2 0:14 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw\n"
               "15 14 0:15 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
               "16 3 0:16 / /sys/kernel/config rw - configfs configfs rw\n"
               "17 3 0:17 / /sys/fs/fuse/connections rw - fusectl fusectl rw\n"
               "18 4 0:18 / /dev/hugepages rw - hugetlbfs hugetlbfs rw\n"
            << QStringList{"/"};
        QTest::newRow("the system's tmpfs mounts left out")
            << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 0:20 / /run rw - tmpfs tmpfs rw\n"
               "3 2 0:21 / /run/lock rw - tmpfs tmpfs rw\n"
               "4 2 0:22 / /run/user/1000 rw - tmpfs tmpfs rw\n"
               "5 1 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
               "6 1 0:24 / /sys/fs/cgroup ro - tmpfs tmpfs ro\n"
            << QStringList{"/"};
        // The source is no device on this machine, so a rule asking for one under "/dev" would
        // lose these mounts. They are recognised by the type after the separator.
        QTest::newRow("network file systems")
            << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 0:40 / /mnt/nfs rw - nfs server:/export rw\n"
               "3 1 0:41 / /mnt/nfs4 rw - nfs4 server:/home rw\n"
               "4 1 0:42 / /mnt/smb rw - cifs //server/share rw\n"
               "5 1 0:43 / /mnt/smb3 rw - smb3 //server/other rw\n"
            << QStringList{"/", "/mnt/nfs", "/mnt/nfs4", "/mnt/smb", "/mnt/smb3"};
        // The types "fuse.sshfs", "fuse.rclone" and "fuseblk" are all drives, while "fusectl" in
        // an earlier row is not. A test for the first four letters would therefore let in too
        // much.
        QTest::newRow("FUSE file systems")
            << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 0:44 / /home/u/remote rw - fuse.sshfs u@host:/ rw\n"
               "3 1 0:45 / /home/u/cloud rw - fuse.rclone drive: rw\n"
               "4 1 8:33 / /media/u/WINDOWS rw - fuseblk /dev/sdc1 rw\n"
            << QStringList{"/", "/home/u/remote", "/home/u/cloud", "/media/u/WINDOWS"};
        // "/" comes first in the result wherever it stands in the table; the others follow it in
        // the table's order.
        QTest::newRow("root listed after other mounts")
            << "30 1 8:17 / /boot rw - ext2 /dev/sda2 rw\n"
               "31 1 8:1 / / rw - btrfs /dev/sda1 rw\n"
            << QStringList{"/", "/boot"};
        // The kernel writes blanks in a mount point as a backslash and three octal digits: 040 is
        // 4 * 8 = 32, a space; 011 is a tab, 012 a new line and 134 the backslash itself. Without
        // decoding, the path would name no folder. The backslashes are doubled here only for C++.
        QTest::newRow("escaped mount points")
            << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 8:17 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw\n"
               "3 1 8:18 / /mnt/tab\\011x rw - vfat /dev/sdb2 rw\n"
               "4 1 8:19 / /mnt/back\\134slash rw - vfat /dev/sdb3 rw\n"
               "5 1 8:20 / /mnt/new\\012line rw - vfat /dev/sdb4 rw\n"
            << QStringList{"/", "/media/u/My Disk", "/mnt/tab\tx", "/mnt/back\\slash",
                           "/mnt/new\nline"};
        // Two file systems on one mount point are two lines with the same path. The user can reach
        // only one folder there, so the path is listed once, "/" included.
        QTest::newRow("stacked mounts listed once")
            << "1 0 0:1 / / rw - rootfs rootfs rw\n"
               "2 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "3 2 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
               "4 3 8:18 / /mnt/usb rw - vfat /dev/sdb2 rw\n"
            << QStringList{"/", "/mnt/usb"};
        // The number of fields before the lone "-" varies: three here for "/", two for "/data" and
        // none in many other rows. The type has to be looked for after the separator, not at a
        // fixed position.
        QTest::newRow("several optional fields before the separator")
            << "1 0 8:1 / / rw shared:1 master:2 propagate_from:3 - ext4 /dev/sda1 rw\n"
               "2 1 8:17 / /data rw shared:4 master:5 - ext4 /dev/sdb1 rw\n"
            << QStringList{"/", "/data"};
        // Both lines have the device 8:1, yet they are two drives: doubles are told by the mount
        // point and not by the device.
        QTest::newRow("bind mount of a folder on a disk")
            << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 8:1 /srv/share /home/u/share rw - ext4 /dev/sda1 rw\n"
            << QStringList{"/", "/home/u/share"};
        // Even with nothing to go by there is one drive, "/", so the drive box is never empty.
        QTest::newRow("empty table") << "" << QStringList{"/"};
        // The first line has no fields to speak of and the second stops after the separator,
        // without a type. The third is whole but lacks a final newline, and must not be lost for
        // that. No line names "/", which is added all the same.
        QTest::newRow("damaged lines skipped") << "garbage\n"
                                                  "1 0 8:1 / /mnt/cut rw -\n"
                                                  "2 0 8:2 / /mnt/whole rw - ext4 /dev/sda2 rw"
                                               << QStringList{"/", "/mnt/whole"};
    }

    void drivesFromMountInfo() {
        QFETCH(QString, mountInfo);
        QFETCH(QStringList, roots);

        // The leading "::" is needed: this test has the same name as the function it calls, and
        // without it the name would mean the test itself.
        const std::vector<TDrive> drives = ::drivesFromMountInfo(mountInfo.toStdString());

        QStringList found;
        for (const TDrive& drive : drives) {
            found << QString::fromStdString(drive.root);
            // A new drive is labelled with its root, and the folder it remembers is the root too,
            // until the user has been elsewhere on it.
            QCOMPARE(drive.label, drive.root);
            QCOMPARE(drive.remembered, drive.root);
        }
        QCOMPARE(found, roots);
    }

    void drivesRememberTheirFolders() {
        for (const char* folder : {"diskA", "diskA/deep", "diskAB", "diskB", "diskB/inner"})
            QVERIFY(makeFolder(path(folder)));
        QVERIFY(::chdir(path("diskA").c_str()) == 0);
        TDirectoryListBox folders;
        TFileListBox fileList;
        folders.setFileList(&fileList);
        TDriveComboBox drives;
        // The outer drive holds the other two, as "/" holds every mount.
        drives.setDrives({{"A", path("diskA"), path("diskA")},
                          {"B", path("diskB"), path("diskB")},
                          {"outer", root(), root()}});
        drives.setDirList(&folders);
        // The starting folder lies both in "A" and in "outer". The drive with the longer root is
        // chosen, as otherwise "/" would claim every folder.
        QCOMPARE(drives.DriveIndex(), 0);

        QVERIFY(folders.setDirectory(path("diskA/deep")));
        // Moving about with the folder list updates the drive in the background. The drive box
        // itself was not touched, only linked.
        QCOMPARE(drives.Drives()[0].remembered, path("diskA/deep"));

        QTest::keyClick(&drives, Qt::Key_Down);
        QCOMPARE(drives.DriveIndex(), 1);
        QCOMPARE(sys::workingFolder(), path("diskB"));
        QCOMPARE(folders.Directory(), path("diskB"));
        QCOMPARE(fileList.Directory(), path("diskB"));

        QVERIFY(folders.setDirectory(path("diskB/inner")));
        // Going back to the first drive leads to "diskA/deep", where the user left it, and not to
        // its root. The same is then tried for the second drive, to show that each keeps a folder
        // of its own.
        QTest::keyClick(&drives, Qt::Key_Up);
        QCOMPARE(drives.DriveIndex(), 0);
        QCOMPARE(sys::workingFolder(), path("diskA/deep"));

        QTest::keyClick(&drives, Qt::Key_Down);
        QCOMPARE(sys::workingFolder(), path("diskB/inner"));

        // "diskA" is a name prefix of "diskAB", but only the outer drive holds it.
        QVERIFY(folders.setDirectory(path("diskAB")));
        // The folder "diskAB" starts with the letters of "diskA", so a plain comparison of the
        // beginnings would choose drive 0. A root holds a folder only where a slash follows it.
        // The other two drives keep what they remembered.
        QCOMPARE(drives.DriveIndex(), 2);
        QCOMPARE(drives.Drives()[2].remembered, path("diskAB"));
        QCOMPARE(drives.Drives()[0].remembered, path("diskA/deep"));
        QCOMPARE(drives.Drives()[1].remembered, path("diskB/inner"));
    }

    void driveThatCannotBeOpened_data() {
        QTest::addColumn<bool>("rootReadable");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<int>("driveIndex");
        QTest::addColumn<QString>("directory");

        QTest::newRow("remembered folder gone: the drive's root")
            << true << QStringList{"diskB/inner"} << 1 << "diskB";
        // Three folders are tried in turn: the remembered one, the drive's root, and then the
        // folder of the drive left behind. The first two fail and are reported in that order; the
        // third was open until now and needs no message.
        QTest::newRow("drive unreadable: back to the previous drive")
            << false << QStringList{"diskB/inner", "diskB"} << 0 << "diskA";
    }

    void driveThatCannotBeOpened() {
        QFETCH(bool, rootReadable);
        QFETCH(QStringList, reported);
        QFETCH(int, driveIndex);
        QFETCH(QString, directory);
        for (const char* folder : {"diskA", "diskB", "diskB/inner"})
            QVERIFY(makeFolder(path(folder)));
        QVERIFY(::chdir(path("diskA").c_str()) == 0);
        TDirectoryListBox folders;
        TDriveComboBox drives;
        drives.setDrives(
            {{"A", path("diskA"), path("diskA")}, {"B", path("diskB"), path("diskB/inner")}});
        drives.setDirList(&folders);
        // Removed before its parent is locked, since afterwards nothing in "diskB" could be
        // changed. The drive still remembers the folder, as it would after a removal by another
        // program.
        QVERIFY(::rmdir(path("diskB/inner").c_str()) == 0);
        if (!rootReadable)
            QVERIFY(lock(path("diskB")));

        MessageBoxCloser boxes;
        QSignalSpy read(&folders, &TDirectoryListBox::ReadingDone);
        QTest::keyClick(&drives, Qt::Key_Down);
        QVERIFY(read.count() > 0 || read.wait(10000));

        QCOMPARE(boxes.texts.size(), reported.size());
        // The path is looked for together with the quotation mark that closes it in the message.
        // Without that, a message about "diskB/inner" would also pass for one about "diskB".
        for (qsizetype i = 0; i < reported.size(); ++i)
            QVERIFY2(boxes.texts[i].contains(pathOf(path(reported[i]) + "\"")),
                     qPrintable(boxes.texts[i]));
        QCOMPARE(drives.DriveIndex(), driveIndex);
        QCOMPARE(sys::workingFolder(), path(directory));
        QCOMPARE(folders.Directory(), path(directory));
    }

    void driveSharingItsRootStaysChosen() {
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(::chdir(path("sub").c_str()) == 0);
        TDirectoryListBox folders;
        TDriveComboBox drives;
        // As "/" and a Wine prefix's "z:" both lead to "/".
        drives.setDrives({{"root", root(), root()}, {"z: root", root(), root()}});
        drives.setDirList(&folders);
        // Both drives hold the folder equally well, and on starting the first of them is taken.
        QCOMPARE(drives.DriveIndex(), 0);

        QTest::keyClick(&drives, Qt::Key_Down);
        QCOMPARE(drives.DriveIndex(), 1);
        QCOMPARE(drives.currentText(), QString("z: root"));
        QCOMPARE(folders.Directory(), root());

        QVERIFY(folders.setDirectory(path("sub")));
        // The folder lies on both drives, so looking up its drive afresh would go back to "root".
        // The drive the user chose holds it too and therefore stays, and it is this one that
        // remembers the folder.
        QCOMPARE(drives.currentText(), QString("z: root"));
        QCOMPARE(drives.Drives()[1].remembered, path("sub"));
    }

    void wineDriveLabels_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("label");
        QTest::newRow("in the home folder") << "/home/you/.wine/drive_c"
                                            << "/home/you"
                                            << "c: ~/.wine/drive_c";
        // The slash that ends the home folder must not count as part of the name: the label still
        // reads "~/games", neither "~games" nor "~//games".
        QTest::newRow("home given with a slash") << "/home/you/games/prefix/drive_c"
                                                 << "/home/you/"
                                                 << "c: ~/games/prefix/drive_c";
        QTest::newRow("the whole file system") << "/"
                                               << "/home/you"
                                               << "c: /";
        // "/home/you2" begins with the letters of "/home/you" but is not inside it. Shortened by
        // letters alone it would read "~2/drive_c".
        QTest::newRow("a name that only starts like home") << "/home/you2/drive_c"
                                                           << "/home/you"
                                                           << "c: /home/you2/drive_c";
        // Every path lies below "/", so a home of "/" would turn all of them into "~" paths and
        // say nothing. It is left unshortened, as it is with no home at all in the next row.
        QTest::newRow("home is the root folder") << "/srv/drive_c"
                                                 << "/"
                                                 << "c: /srv/drive_c";
        QTest::newRow("no home") << "/srv/drive_c"
                                 << ""
                                 << "c: /srv/drive_c";
    }

    void wineDriveLabels() {
        QFETCH(QString, folder);
        QFETCH(QString, home);
        QFETCH(QString, label);
        QCOMPARE(pathOf(wine::wineDriveLabel('c', nameOf(folder), nameOf(home))), label);
    }

    void longDriveEntriesCanBeReadWhole() {
        const std::string longFolder = path("a folder with a rather long name/drive_c");
        QVERIFY(makeFolder(path("a folder with a rather long name")));
        QVERIFY(makeFolder(longFolder));
        TDriveComboBox drives;
        // Narrower than the long label, as the box is in the window. The whole path must then be
        // found elsewhere: in the entry's tooltip, and in the opened list.
        drives.setGeometry(0, 0, 145, 19);
        const QString longLabel = "c: " + pathOf(longFolder);
        drives.setDrives({{"/", "/", "/"}, {nameOf(longLabel), longFolder, longFolder}});

        // The tooltip is the folder alone, without the "c: " that the label puts before it.
        QCOMPARE(drives.itemData(1, Qt::ToolTipRole).toString(), pathOf(longFolder));
        QCOMPARE(drives.itemData(0, Qt::ToolTipRole).toString(), QString("/"));
        drives.show();
        drives.showPopup();
        QVERIFY(drives.view()->isVisible());
        // Measured in the box's own font, since the width of the text depends on the fonts of the
        // machine. The opened list may be wider than the box, but not narrower than this entry.
        QVERIFY2(drives.view()->width() >= drives.fontMetrics().horizontalAdvance(longLabel),
                 "the list of drives is narrower than its longest entry");
        drives.hidePopup();
    }

    // --- The filter and the links -------------------------------------------

    void filterParsing_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QString>("firstMask");

        QTest::newRow("the window's single entry")
            << "Icon Libraries (*.icl)|*.icl" << QStringList{"Icon Libraries (*.icl)"} << "*.icl";
        // The bar separates descriptions from masks, in pairs. The semicolon separates patterns
        // within one mask and must survive the splitting, so "*.icl;*.dll" is one mask with one
        // description.
        QTest::newRow("two entries") << "Icons|*.icl;*.dll|All files|*"
                                     << QStringList{"Icons", "All files"} << "*.icl;*.dll";
        QTest::newRow("a description without its mask is dropped")
            << "Icons|*.icl|Orphan" << QStringList{"Icons"} << "*.icl";
    }

    void filterParsing() {
        QFETCH(QString, filter);
        QFETCH(QStringList, descriptions);
        QFETCH(QString, firstMask);
        TFilterComboBox box;
        box.setFilter(filter);
        QStringList shown;
        for (int i = 0; i < box.count(); ++i)
            shown << box.itemText(i);
        QCOMPARE(shown, descriptions);
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.Mask(), firstMask);
    }

    void filterAppliesTheChosenMask() {
        for (const char* file : {"a.icl", "b.txt", "README"})
            QVERIFY(makeFile(path(file)));
        TFileListBox fileList;
        fileList.setDirectory(root());
        TFilterComboBox box;
        box.setFilter("Icon Libraries (*.icl)|*.icl|All files (*.*)|*.*");

        // Linking applies the current mask at once, without waiting for the user to choose an
        // entry. Until then the file list shows every file.
        box.setFileList(&fileList);
        QCOMPARE(fileList.Mask(), QString("*.icl"));
        QCOMPARE(listed(fileList), QStringList{"a.icl"});

        QTest::keyClick(&box, Qt::Key_Down);
        // "*.*" lists "README" too, which has no dot: it stands for all files, as on Windows, and
        // is not taken to the letter.
        QCOMPARE(box.Mask(), QString("*.*"));
        QCOMPARE(listed(fileList), (QStringList{"a.icl", "b.txt", "README"}));

        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(listed(fileList), QStringList{"a.icl"});
    }

    void linkingByName_data() {
        QTest::addColumn<QString>("fileListName");
        QTest::addColumn<QString>("dirListName");
        QTest::addColumn<bool>("linked");
        QTest::newRow("names of the window's controls") << "FileListBox1"
                                                        << "DirectoryListBox1" << true;
        QTest::newRow("no names") << ""
                                  << "" << false;
        QTest::newRow("names of no control") << "FileListBox9"
                                             << "Nothing" << false;
    }

    void linkingByName() {
        QFETCH(QString, fileListName);
        QFETCH(QString, dirListName);
        QFETCH(bool, linked);
        QVERIFY(makeFolder(path("sub")));
        QVERIFY(makeFile(path("sub/a.icl")));
        QVERIFY(makeFile(path("sub/b.txt")));
        QVERIFY(::chdir(root().c_str()) == 0);

        QWidget owner;
        auto* fileList = new TFileListBox(&owner);
        fileList->setObjectName("FileListBox1");
        auto* folders = new TDirectoryListBox(&owner);
        folders->setObjectName("DirectoryListBox1");
        // Only the name is kept at this point. It is looked up among the owner's children in
        // resolveLinks(), so the controls may be made in any order.
        folders->setFileList(fileListName);
        auto* filter = new TFilterComboBox(&owner);
        filter->setFilter("Icon Libraries (*.icl)|*.icl");
        filter->setFileList(fileListName);
        auto* drives = new TDriveComboBox(&owner);
        drives->setDrives({{"T", root(), root()}});
        drives->setDirList(dirListName);
        // The list's type is written out because the three pointers have different types, from
        // which the compiler could not deduce a common one.
        for (TLinkedControl* control :
             std::initializer_list<TLinkedControl*>{folders, filter, drives})
            control->resolveLinks(owner);

        QVERIFY(folders->setDirectory(path("sub")));

        // Without a link the file list keeps its starting folder and the mask "*", and the drive
        // its root. An empty name and a name that fits no control are treated alike: nothing is
        // linked and nothing fails.
        QCOMPARE(fileList->Directory(), linked ? path("sub") : root());
        QCOMPARE(fileList->Mask(), linked ? QString("*.icl") : QString("*"));
        QCOMPARE(drives->Drives()[0].remembered, linked ? path("sub") : root());
    }
};

// The macro supplies main(), which gives up root first; the tests with locked folders depend on
// that. The include after it brings in the meta-object code of the class, which is needed here
// because a class with Q_OBJECT is defined in this source file and not in a header.
TOLVANE_TEST_MAIN(TestFileControls)
#include "tst_filecontrols.moc"
