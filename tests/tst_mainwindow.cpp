// The main window as a user meets it: the first start, "Change...", the
// double-click that installs an icon library, the browser, and the window's
// own shape.

#include "Files.h"
#include "Folders.h"
#include "ModalScript.h"
#include "Mouse.h"
#include "SettingsFile.h"
#include "TestMain.h"
#include "Unit1.h"
#include "WindowRows.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <optional>

#include <cmath>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::contentsOf;
using testsupport::link;
using testsupport::ModalScript;
using testsupport::nameOf;
using testsupport::pathOf;
using testsupport::put;

namespace {

// Why a write fails where a folder stands in the settings file's place.
const QString folderInThePlace = "A folder or a device has that name, not a file.";

// The size is passed along because a string_view need not end in a null character. The bytes are
// read as UTF-8, so a table row may hold characters beyond ASCII.
QString text(std::string_view row) {
    return QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size()));
}

// Copies the row byte for byte with no decoding, so CR LF line ends and bytes that are not valid
// UTF-8 reach the comparison unchanged.
QByteArray bytes(std::string_view row) {
    return QByteArray(row.data(), static_cast<qsizetype>(row.size()));
}

QString currentDirectory() {
    return QDir::currentPath();
}

// Counts how often folders are opened for reading, as the kernel reports it:
// no hook in the program, and no timing.
class FolderOpenings {
public:
    // IN_NONBLOCK is what lets take() end: once the queue is empty, read() fails at once instead
    // of waiting for the next event. If inotify_init1 itself fails, fd_ is -1, and each later
    // watch() then returns false.
    FolderOpenings()
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderOpenings() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The object owns its descriptor. A copy would close the same number a second time, by when it
    // might belong to another open file.
    FolderOpenings(const FolderOpenings&) = delete;
    FolderOpenings& operator=(const FolderOpenings&) = delete;

    // Starts counting for one folder; openings before this call are not seen. Returns false when
    // the kernel refuses the watch, for instance because the folder does not exist, so the caller
    // has to check the result or a count of 0 would mean nothing.
    bool watch(const QString& folder) {
        // Closings too: the kernel merges an event with an identical one unread before it.
        const int id = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                           IN_OPEN | IN_CLOSE_NOWRITE);
        if (id < 0)
            return false;
        // The kernel's events carry only this id, so the map is the way back from an event to a
        // folder's name. Watching the same folder again yields the same id and replaces the entry.
        folders_[id] = folder;
        return true;
    }

    // How often each watched folder itself was opened since the last call.
    QMap<QString, int> take() {
        // Each watched folder starts at 0, so one that nobody opened is in the result too. Reading
        // the events also takes them off the queue, which is why a second call counts from the
        // first one on.
        QMap<QString, int> counts;
        for (const QString& folder : folders_)
            counts[folder] = 0;
        // The kernel writes a run of variable-length records here, each a fixed header followed by
        // an optional name. The buffer must have room for at least one record with the longest
        // possible name, or read() would fail and the loop would end with events uncounted.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            // An empty queue shows up as -1 here, not as 0, and both end the count. A full buffer
            // does not: the outer loop reads again until nothing is left.
            if (length <= 0)
                return counts;
            for (ssize_t at = 0; at < length;) {
                // Only the fixed header is copied out; the name, if there is one, stays in the
                // buffer, as its length alone is of interest. Copying also avoids reading the char
                // buffer through a pointer of another type.
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                // An entry inside the folder carries its name; the folder itself none.
                if (event.len == 0 && (event.mask & IN_OPEN))
                    ++counts[folders_.value(event.wd)];
                // A record's size is its header plus the name with its padding. With a 16-byte
                // header, a record with len 16 moves `at` on by 32 and one without a name by 16.
                // Leaving out len would make the next pass read a name as a header.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
    }

private:
    int fd_;
    QMap<int, QString> folders_;
};
// What a screen reader says a control is. Qt on Linux names a combo box by
// the entry it shows, so its name is that of the label whose buddy it is.
QString spokenName(QAccessibleInterface& control) {
    if (control.role() != QAccessible::ComboBox)
        return control.text(QAccessible::Name);
    // Each pair holds a related interface and the kind of relation, so `first.first` is the label.
    // Without such a label the result is an empty string, which unnamedControls() reports even
    // though the combo box itself shows a text.
    const auto labels = control.relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// The controls a screen reader reaches in a window: the widgets that the
// accessibility tree holds as children of their parent widgets. The parts
// Qt builds inside a control (a list's viewport and scroll bars, a combo
// box's drop-down list) are spoken of as that control.
void collectControls(QAccessibleInterface& parent, QList<QWidget*>& controls) {
    // Walks depth first and lists a container ahead of what it holds. It goes down only into
    // children it has accepted, so whatever lies below a skipped part is skipped as well.
    for (int i = 0; i < parent.childCount(); ++i) {
        QAccessibleInterface* child = parent.child(i);
        // An accessible child may be null or stand for something that is no widget, such as a row
        // of a list. Both give a null pointer here and are passed over.
        auto* widget = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
        if (!widget || widget->parentWidget() != parent.object())
            continue;
        controls << widget;
        collectControls(*child, controls);
    }
}

// The window itself is not in the result, only what lies inside it. The interface is used without
// a null check, so `window` has to be a live widget that has one.
QList<QWidget*> controlsOf(QWidget& window) {
    QList<QWidget*> controls;
    collectControls(*QAccessible::queryAccessibleInterface(&window), controls);
    return controls;
}

// The program's icon, as the window description names it, at both of its sizes.
bool isProgramIcon(const QIcon& icon) {
    // Compares pixels, since two QIcon objects loaded separately have no equality of their own. A
    // null icon gives null images and so counts as different.
    const QIcon program(":/tolvane/tolvane.ico");
    for (const int side : {16, 32})
        if (icon.pixmap(side).toImage() != program.pixmap(side).toImage())
            return false;
    return true;
}

// A column "scale" with a row "scale factor N" for each of `scales`.
void addScaleRows(std::initializer_list<qreal> scales) {
    QTest::addColumn<qreal>("scale");
    // The number is written in its shortest form, so 1.0 makes the row "scale factor 1" and 1.5
    // makes "scale factor 1.5". The scales have to differ from each other for the row names to do
    // so.
    for (const qreal scale : scales)
        QTest::newRow(qPrintable(QStringLiteral("scale factor %1").arg(scale))) << scale;
}

// A label drawn on white at `scale` device pixels to a pixel.
QImage drawnOnWhite(QWidget& label, qreal scale) {
    // The image is measured in device pixels and rounded to whole ones: a label 101 pixels wide at
    // scale 1.5 gets 152 columns. The ratio has to be set before render(), so that the painter
    // scales the text itself up instead of filling only a corner of the image.
    QImage image(label.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    // With DrawChildren alone, the window background is not requested, so the white fill stays and
    // what is darker than white was drawn by the label. Both ink measurements below depend on
    // that.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How much ink a label puts on white at `scale` device pixels to a pixel.
qint64 inkOf(QWidget& label, qreal scale) {
    const QImage image = drawnOnWhite(label, scale);
    // A black pixel adds 255, a white one 0 and a grey one at the smoothed edge of a stroke
    // something in between, so the sum follows the thickness of the strokes. It is 64 bits wide
    // because some 8.4 million black pixels would overflow an int.
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

// How far right and down a label's caption puts ink, as the label itself
// draws it on a copy with room to spare: measured on the pixels, not from
// the font's advances, which is how the label sizes itself.
QSize inkExtentOf(const TLabel& label, const QFont& font) {
    TLabel copy(label.window());
    copy.setFont(font);
    copy.setWordWrap(label.wordWrap());
    copy.setAutoSize(false);
    copy.setCaption(label.Caption());
    copy.Loaded();
    // A wrapped caption breaks at the label's own width.
    copy.resize(label.wordWrap() ? label.width() : label.window()->width() * 2, label.height() * 4);
    const QImage image = drawnOnWhite(copy, 1.0);
    QSize ink(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 255)
                ink = ink.expandedTo(QSize(x + 1, y + 1));
    return ink;
}

QSize inkExtentOf(const TLabel& label) {
    return inkExtentOf(label, label.font());
}

// Lists the class and object name of each control without a spoken name, so that a failure says
// which one it is. A name made only of spaces counts as missing, because a reader would say
// nothing.
QStringList unnamedControls(QWidget& window) {
    QStringList unnamed;
    for (QWidget* control : controlsOf(window))
        if (spokenName(*QAccessible::queryAccessibleInterface(control)).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(control->metaObject()->className(),
                                                   control->objectName());
    return unnamed;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart_data();
    void firstStart();
    void firstStartCancelledAsksAgainNextTime();
    void storedPathIsShownWithoutAsking();
    void storedPathNotValidUtf8IsShownReadable();
    void pathCutAtTheWindowsEdgeIsWholeInItsTooltip_data();
    void pathCutAtTheWindowsEdgeIsWholeInItsTooltip();
    void change_data();
    void change();
    void install_data();
    void install();
    void installTwiceWritesTwice();
    void installWithoutWincmdIniOnlyAsksForIt();
    void installIntoReadOnlyWincmdIniShowsTheError();
    void nothingSelectedInstallsNothing_data();
    void nothingSelectedInstallsNothing();
    void enterInTheListInstallsNothing();
    void browsingMovesTheFileListAndTheCurrentDirectory();
    void aFolderLinkedIntoAPrefixInstallsByItsDrive();
    void dialogStartsInTheFolderLastOpened();
    void windowShape();
    void everyDesignedTextKeepsToItsDesignedRoom_data();
    void everyDesignedTextKeepsToItsDesignedRoom();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void tabOrder();
    void boldLabelsLookBoldAtAnyScale_data();
    void boldLabelsLookBoldAtAnyScale();
    void autoSizedLabelsHoldTheirCaptionsWhole_data();
    void autoSizedLabelsHoldTheirCaptionsWhole();
    void wrappedCaptionsBreakAtSpacesOnly_data();
    void wrappedCaptionsBreakAtSpacesOnly();
    void everyControlIsNamedForScreenReaders();
    void closingEndsTheProgramWithoutWriting();
    void startingFolderAndDrivesAreReadOnce();

private:
    QString settingsFile() const { return pathOf(settings::settingsFileName()); }
    void rememberWincmdIni(const QString& path);
    std::unique_ptr<TForm1> startWindow();
    void doubleClickEntry(TForm1& form, const QString& name);
    // The settings file names `wincmd`, or there is none (nullopt).
    void expectStored(const std::optional<QString>& wincmd);
    // The settings file's write error is the one message shown, or none is.
    void expectWriteError(bool shown);

    // Replacing this pointer in the next init() deletes the previous test's folder with all its
    // contents. Being a member, it outlives the windows that the tests hold as local variables.
    std::unique_ptr<QTemporaryDir> folder_;
    // Exists only between init() and cleanup(). It has to be there before a window is made, since
    // a first start already needs an answer to its dialog.
    std::unique_ptr<ModalScript> modals_;
    QString startDirectory_;
};

// Has to run before the first init(), which moves the process into a temporary folder; cleanup()
// comes back to this place after each test.
void MainWindowTest::initTestCase() {
    startDirectory_ = currentDirectory();
}

// The order counts: XDG_CONFIG_HOME is set before settingsFile() is asked for, so that the file
// removed and checked is the one the test will use. A left-over settings file would turn a first
// start into a later one, and the dialog would not appear.
void MainWindowTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // Where the settings file falls back to when the test's own folder is closed to it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->filePath("config")));
    QFile::remove(settingsFile());
    QVERIFY(!QFileInfo::exists(settingsFile()));
    // Tests type relative names into the dialog and expect them below this folder, and the browser
    // starts here too.
    QDir::setCurrent(folder_->path());
    modals_ = std::make_unique<ModalScript>();
}

// Runs after a failed test as well, so it must cope with any state a test can leave. A folder in
// the settings file's place needs rmdir(), as QFile::remove() does not delete folders. The process
// leaves the temporary folder before the next init() deletes it, and mode 0700 makes sure that its
// entries can be removed.
void MainWindowTest::cleanup() {
    modals_.reset();
    const QString settings = settingsFile();
    if (QFileInfo(settings).isDir())
        QDir().rmdir(settings);
    QFile::remove(settings);
    QDir::setCurrent(startDirectory_);
    ::chmod(QFile::encodeName(folder_->path()).constData(), 0700);
}

// Puts a later start in place of a first one: with a stored path the window opens without asking.
// It has to be called before startWindow(). The path is written in the file system's encoding, the
// same form in which the tests later compare it.
void MainWindowTest::rememberWincmdIni(const QString& path) {
    settings::createFolderOf(settings::settingsFileName());
    put(settingsFile(), "[main]\r\nwcini_path=" + QFile::encodeName(path) + "\r\n");
}

// A dialog of the first start is opened and answered before this returns, so its answer must be
// queued beforehand. Returns null if the window does not appear on the screen in time, which each
// test that goes on to use the window checks first.
std::unique_ptr<TForm1> MainWindowTest::startWindow() {
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// Looks the row up by its exact name, so tests need not know the sort order. A name that is not
// listed fails the test, but QVERIFY2 returns from this helper only: the calling test carries on,
// with its failure already recorded.
void MainWindowTest::doubleClickEntry(TForm1& form, const QString& name) {
    TFileListBox& list = *form.FileListBox1;
    int row = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (pathOf(list.Item(i)) == name)
            row = i;
    QVERIFY2(row >= 0, qPrintable(name + " is not listed"));
    testsupport::clickThenDoubleClick(list, testsupport::rowCentre(list, row));
}

void MainWindowTest::expectStored(const std::optional<QString>& wincmd) {
    if (!wincmd) {
        QVERIFY(!QFileInfo(settingsFile()).isFile());
        return;
    }
    QCOMPARE(contentsOf(settingsFile()),
             "[main]\r\nwcini_path=" + QFile::encodeName(*wincmd) + "\r\n");
}

void MainWindowTest::expectWriteError(bool shown) {
    if (!shown) {
        QVERIFY(modals_->messages().empty());
        return;
    }
    QCOMPARE(modals_->messages().size(), std::size_t(1));
    const auto& message = modals_->messages().front();
    QCOMPARE(message.text, "Unable to write to " + settingsFile() + ".\n" + folderInThePlace);
    QCOMPARE(message.caption, "Tolvane");
    QCOMPARE(message.icon, QMessageBox::Critical);
}

void MainWindowTest::firstStart_data() {
    QTest::addColumn<int>("row"); // into windowrows::firstStartRows
    for (std::size_t row = 0; row < std::size(windowrows::firstStartRows); ++row)
        QTest::newRow(windowrows::firstStartRows[row].name.data()) << static_cast<int>(row);
}

void MainWindowTest::firstStart() {
    QFETCH(int, row);
    const windowrows::FirstStartRow& expected =
        windowrows::firstStartRows[static_cast<std::size_t>(row)];
    const QString wincmd = folder_->filePath("wc/WINCMD.INI");
    const auto filled = [&](std::string_view cell) { return text(cell).replace("%1", wincmd); };
    if (expected.answer == windowrows::Answer::chooseSettingsUnwritable) {
        // A folder where the settings file should be: no write can succeed, root or not.
        settings::createFolderOf(settings::settingsFileName());
        QVERIFY(QDir().mkdir(settingsFile()));
    }
    bool windowShownBeforeDialog = false;
    modals_->answerNextDialog([&](TOpenDialog& dialog) {
        for (QWidget* window : QApplication::topLevelWidgets())
            windowShownBeforeDialog |= dynamic_cast<TForm1*>(window) && window->isVisible();
        QCOMPARE(dialog.Title(), windowrows::dialogTitle);
        (expected.answer == windowrows::Answer::cancel ? ModalScript::cancel()
                                                       : ModalScript::typeName("wc/WINCMD.INI"))(
            dialog);
    });

    auto form = startWindow();
    QVERIFY(form);
    QCOMPARE(modals_->dialogsShown(), 1);
    QVERIFY(!windowShownBeforeDialog);
    QVERIFY(form->isVisible());
    QCOMPARE(form->Label3->text(), filled(expected.label));
    QCOMPARE(form->wcIniPath(), nameOf(filled(expected.remembered)));
    expectStored(expected.stored ? std::optional(filled(*expected.stored)) : std::nullopt);
    expectWriteError(expected.writeFails);
}

void MainWindowTest::firstStartCancelledAsksAgainNextTime() {
    modals_->answerNextDialog(ModalScript::cancel());
    modals_->answerNextDialog(ModalScript::typeName("WINCMD.INI"));
    // The first window is destroyed at once, so the second start finds only what is on disk. The
    // cancelled dialog stored nothing, and therefore the second queued answer is used too.
    startWindow().reset();
    auto second = startWindow();
    QVERIFY(second);
    QCOMPARE(modals_->dialogsShown(), 2);
    QCOMPARE(second->Label3->text(), folder_->filePath("WINCMD.INI"));
}

void MainWindowTest::storedPathIsShownWithoutAsking() {
    // The stored file need not exist: no path is ever tested.
    rememberWincmdIni("/nowhere/WINCMD.INI");
    auto form = startWindow();
    QVERIFY(form);
    QCOMPARE(modals_->dialogsShown(), 0);
    QCOMPARE(form->Label3->text(), "/nowhere/WINCMD.INI");
    // The label grows with its text rather than cutting it.
    QVERIFY(form->Label3->width() >=
            form->Label3->fontMetrics().horizontalAdvance("/nowhere/WINCMD.INI"));
}

void MainWindowTest::storedPathNotValidUtf8IsShownReadable() {
    // A Latin-1 name from an old disk: the label reads it, the field keeps its bytes.
    settings::createFolderOf(settings::settingsFileName());
    // The byte E9 is é in Latin-1, but followed by "/" it is no complete UTF-8 sequence, so
    // reading it as UTF-8 alone could not give the expected label. The path itself must keep the
    // byte, or it would name a different file.
    put(settingsFile(), "[main]\r\nwcini_path=/caf\xE9/WINCMD.INI\r\n");
    auto form = startWindow();
    QVERIFY(form);
    QCOMPARE(form->Label3->text(), QString::fromUtf8("/café/WINCMD.INI"));
    QCOMPARE(form->wcIniPath(), std::string("/caf\xE9/WINCMD.INI"));
}

void MainWindowTest::pathCutAtTheWindowsEdgeIsWholeInItsTooltip_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short path") << "/nowhere/WINCMD.INI" << false;
    QTest::newRow("path past the window's edge")
        << "/home/user/.wine/drive_c/Program Files/Windows Commander/settings/WINCMD.INI" << true;
}

void MainWindowTest::pathCutAtTheWindowsEdgeIsWholeInItsTooltip() {
    QFETCH(QString, path);
    QFETCH(bool, cut);
    rememberWincmdIni(path);
    auto form = startWindow();
    QVERIFY(form);
    // right() is the last column that the label covers, and a window 503 pixels wide shows columns
    // 0 to 502. A label ending at 502 is therefore whole and needs no tooltip, while one ending at
    // 503 or beyond loses something.
    QCOMPARE(form->Label3->geometry().right() >= form->width(), cut);
    QCOMPARE(form->Label3->toolTip(), cut ? path : QString());
}

void MainWindowTest::change_data() {
    QTest::addColumn<int>("row"); // into windowrows::changeRows
    for (std::size_t row = 0; row < std::size(windowrows::changeRows); ++row)
        QTest::newRow(windowrows::changeRows[row].name.data()) << static_cast<int>(row);
}

void MainWindowTest::change() {
    QFETCH(int, row);
    const windowrows::ChangeRow& expected = windowrows::changeRows[static_cast<std::size_t>(row)];
    const QString before = folder_->filePath("old/WINCMD.INI");
    const QString chosen = folder_->filePath("new/wincmd.ini");
    const auto path = [&](windowrows::Named named) {
        return named == windowrows::Named::before ? before : chosen;
    };
    rememberWincmdIni(before);
    auto form = startWindow();
    QVERIFY(form);
    if (expected.answer == windowrows::Answer::chooseSettingsUnwritable) {
        QVERIFY(QFile::remove(settingsFile()));
        QVERIFY(QDir().mkdir(settingsFile()));
    }

    modals_->answerNextDialog(expected.answer == windowrows::Answer::cancel
                                  ? ModalScript::cancel()
                                  : ModalScript::typeName(chosen));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTRY_COMPARE(modals_->dialogsShown(), 1);

    QCOMPARE(form->wcIniPath(), nameOf(path(expected.remembered)));
    QCOMPARE(form->Label3->text(), path(expected.remembered));
    expectStored(expected.stored ? std::optional(path(*expected.stored)) : std::nullopt);
    expectWriteError(expected.writeFails);
}

void MainWindowTest::install_data() {
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<QByteArray>("after");  // %1 stands for the written path
    for (const auto& row : windowrows::installRows)
        QTest::newRow(row.name.data())
            << (row.before ? bytes(*row.before) : QByteArray()) << bytes(row.after);
}

void MainWindowTest::install() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString wincmd = folder_->filePath("WINCMD.INI");
    if (!before.isEmpty())
        put(wincmd, before);
    rememberWincmdIni(wincmd);
    QVERIFY(QDir(folder_->path()).mkdir("icons"));
    // An empty library is enough, as only its path is expected in WINCMD.INI.
    put(folder_->filePath("icons/red.icl"), "");
    auto form = startWindow();
    QVERIFY(form);
    // Moves the browser into the folder first, since the file list shows the entries of one folder
    // only and red.icl would not be found from the start folder.
    QVERIFY(form->DirectoryListBox1->setDirectory(nameOf(folder_->filePath("icons"))));

    doubleClickEntry(*form, "red.icl");

    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    QCOMPARE(modals_->messages().at(0).text, text(windowrows::installedMessage));
    QCOMPARE(modals_->messages().at(0).icon, QMessageBox::NoIcon);
    QCOMPARE(modals_->messages().at(0).caption, "Tolvane");
    QVERIFY(isProgramIcon(modals_->messages().at(0).windowIcon));
    const QByteArray path = QFile::encodeName(folder_->filePath("icons/red.icl"));
    // The whole file is compared, which also proves that the lines around the changed value stay
    // as they were. The path takes the place of %1 in its encoded form, matching the bytes on
    // disk.
    QCOMPARE(contentsOf(wincmd), QByteArray(after).replace("%1", path));
}

void MainWindowTest::installTwiceWritesTwice() {
    const QString wincmd = folder_->filePath("WINCMD.INI");
    rememberWincmdIni(wincmd);
    put(folder_->filePath("blue.icl"), "");
    auto form = startWindow();
    QVERIFY(form);
    doubleClickEntry(*form, "blue.icl");
    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    // Someone else changes the value in between: the second double-click writes it again.
    put(wincmd, "[Configuration]\r\nIconLib=C:\\other.icl\r\n");
    doubleClickEntry(*form, "blue.icl");
    // Waits for the count to reach 2, since the first message is still in the list and checking
    // for any message would pass too early.
    QTRY_COMPARE(modals_->messages().size(), std::size_t(2));
    QCOMPARE(modals_->messages().at(1).text, "Icon library changed!");
    QCOMPARE(contentsOf(wincmd), "[Configuration]\r\nIconLib=" +
                                     QFile::encodeName(folder_->filePath("blue.icl")) + "\r\n");
}

void MainWindowTest::installWithoutWincmdIniOnlyAsksForIt() {
    put(folder_->filePath("blue.icl"), "");
    modals_->answerNextDialog(ModalScript::cancel());
    auto form = startWindow();
    QVERIFY(form);
    // Taken after the start, so that the comparison below shows only what the double-click did.
    // Hidden entries are included so that a temporary file with a leading dot would be noticed.
    const QStringList filesBefore =
        QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden);
    doubleClickEntry(*form, "blue.icl");
    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    QCOMPARE(modals_->messages().at(0).text, text(windowrows::selectFirstMessage));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
    QVERIFY(!QFileInfo::exists(settingsFile()));
}

void MainWindowTest::installIntoReadOnlyWincmdIniShowsTheError() {
    const QString wincmd = folder_->filePath("WINCMD.INI");
    const QByteArray original = "[Configuration]\r\nIconLib=C:\\old.icl\r\n";
    put(wincmd, original);
    // Takes write permission from the owner as well. The result is checked because the test would
    // otherwise go on with a writable file and fail later for a misleading reason.
    QCOMPARE(::chmod(QFile::encodeName(wincmd).constData(), 0444), 0);
    rememberWincmdIni(wincmd);
    put(folder_->filePath("blue.icl"), "");
    auto form = startWindow();
    QVERIFY(form);
    doubleClickEntry(*form, "blue.icl");
    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    QTest::qWait(50); // room for a wrong second message to show up
    QCOMPARE(modals_->messages().size(), std::size_t(1));
    QCOMPARE(modals_->messages().at(0).text,
             "Unable to write to " + wincmd + ".\nThe file is read-only.");
    QCOMPARE(modals_->messages().at(0).icon, QMessageBox::Critical);
    QVERIFY(isProgramIcon(modals_->messages().at(0).windowIcon));
    // Beyond the message, the old content must be complete: a write that emptied the file before
    // failing would be caught here.
    QCOMPARE(contentsOf(wincmd), original);
}

void MainWindowTest::nothingSelectedInstallsNothing_data() {
    QTest::addColumn<bool>("withEntry");
    QTest::newRow("empty list") << false;
    QTest::newRow("double-click below the entries") << true;
}

void MainWindowTest::nothingSelectedInstallsNothing() {
    QFETCH(bool, withEntry);
    const QString wincmd = folder_->filePath("WINCMD.INI");
    const QByteArray original = "[Configuration]\r\nIconLib=C:\\mine.icl\r\n";
    put(wincmd, original);
    rememberWincmdIni(wincmd);
    if (withEntry)
        put(folder_->filePath("blue.icl"), "");
    auto form = startWindow();
    QVERIFY(form);
    // Selects the entry beforehand, so that a double-click on empty space that wrongly used the
    // existing selection would install blue.icl and be noticed.
    if (withEntry)
        form->FileListBox1->setItemIndex(0);
    TFileListBox& list = *form->FileListBox1;
    // Five pixels above the lower edge of the list, far below its one possible row.
    testsupport::clickThenDoubleClick(list, QPoint(20, list.viewport()->height() - 5));
    // That something does not happen cannot be waited for, so the event loop gets a short time in
    // which a wrong message could appear.
    QTest::qWait(50);
    QVERIFY(modals_->messages().empty());
    QCOMPARE(contentsOf(wincmd), original);
}

void MainWindowTest::enterInTheListInstallsNothing() {
    const QString wincmd = folder_->filePath("WINCMD.INI");
    rememberWincmdIni(wincmd);
    put(folder_->filePath("blue.icl"), "");
    auto form = startWindow();
    QVERIFY(form);
    form->FileListBox1->setItemIndex(0);
    form->FileListBox1->setFocus();
    // Return on the main keys and Enter on the number pad are separate key codes, so each is
    // tried. The entry is selected and the list has the focus, so the keys have something to act
    // on.
    QTest::keyClick(form->FileListBox1, Qt::Key_Return);
    QTest::keyClick(form->FileListBox1, Qt::Key_Enter);
    QTest::qWait(50);
    QVERIFY(modals_->messages().empty());
    // WINCMD.INI did not exist at the start, and an installation would have created it, so its
    // absence shows that nothing was written even without a message.
    QVERIFY(!QFileInfo::exists(wincmd));
}

void MainWindowTest::browsingMovesTheFileListAndTheCurrentDirectory() {
    rememberWincmdIni("/nowhere/WINCMD.INI");
    QDir root(folder_->path());
    QVERIFY(root.mkpath("icons/.hidden"));
    // The names probe the filter: "B.ICL" and "c.Icl" must match *.icl whatever their case,
    // "notes.txt" has another ending, ".secret.icl" is hidden and "icl" lacks the dot.
    for (const char* name : {"a.icl", "B.ICL", "c.Icl", "notes.txt", ".secret.icl", "icl"})
        put(root.filePath(QString("icons/") + name), "");
    // A folder whose name fits the mask must stay out of the list of files.
    QVERIFY(root.mkdir("icons/folder.icl"));
    // A link's target is read relative to the folder the link lies in, so "a.icl" means
    // icons/a.icl. The link with an existing target has to be listed, the one that leads nowhere
    // does not.
    link("a.icl", root.filePath("icons/link.icl"));
    link("missing", root.filePath("icons/dangling.icl"));
    auto form = startWindow();
    QVERIFY(form);
    QCOMPARE(QString::fromStdString(form->FileListBox1->Directory()), folder_->path());

    QVERIFY(form->DirectoryListBox1->setDirectory(nameOf(root.filePath("icons"))));

    // The browser's own folder; the process's current directory holds nothing.
    QCOMPARE(QString::fromStdString(sys::workingFolder()), root.filePath("icons"));
    QCOMPARE(currentDirectory(), QString("/"));
    QCOMPARE(QString::fromStdString(form->FileListBox1->Directory()), root.filePath("icons"));
    QStringList listed;
    for (int i = 0; i < form->FileListBox1->Count(); ++i)
        listed << QString::fromStdString(form->FileListBox1->Item(i));
    // The order ignores case. Sorted by plain byte values, "B.ICL" would come before "a.icl", as
    // capital letters have the lower codes.
    QCOMPARE(listed, (QStringList{"a.icl", "B.ICL", "c.Icl", "link.icl"}));
    QCOMPARE(form->FilterComboBox1->count(), 1);
    QCOMPARE(form->FilterComboBox1->currentText(), "Icon Libraries (*.icl)");
    QCOMPARE(form->FileListBox1->Mask(), "*.icl");
}

// A folder outside a prefix that has no z:, linked into its drive_c, as a
// user meets it: opened with a double-click in the folder list, its icon
// library double-clicked in the file list. The file manager reaches it
// through the link only, so that is the path written.
void MainWindowTest::aFolderLinkedIntoAPrefixInstallsByItsDrive() {
    QDir root(folder_->path());
    QVERIFY(root.mkpath("prefix/dosdevices"));
    QVERIFY(root.mkpath("prefix/drive_c/windows"));
    QVERIFY(root.mkpath("outside/icons"));
    link("../drive_c", root.filePath("prefix/dosdevices/c:"));
    link(root.filePath("outside/icons"), root.filePath("prefix/drive_c/linkicons"));
    put(root.filePath("outside/icons/sym.icl"), "");
    const QString wincmd = root.filePath("prefix/drive_c/windows/wincmd.ini");
    put(wincmd, "[Configuration]\r\nIconLib=C:\\old.icl\r\n");
    rememberWincmdIni(wincmd);
    QDir::setCurrent(root.filePath("prefix/drive_c"));
    auto form = startWindow();
    QVERIFY(form);
    TDirectoryListBox& folders = *form->DirectoryListBox1;
    QSignalSpy read(&folders, &TDirectoryListBox::ReadingDone);
    const std::string linked = nameOf(root.filePath("prefix/drive_c/linkicons"));
    const auto rowOfLinked = [&] {
        for (int row = 0; row < folders.model()->rowCount(); ++row)
            if (folders.model()->index(row, 0).data(TDirectoryListBox::PathRole).toByteArray() ==
                QByteArray::fromStdString(linked))
                return row;
        return -1;
    };
    QTRY_VERIFY(rowOfLinked() >= 0);
    read.clear();

    testsupport::doubleClickRow(folders, rowOfLinked());
    QVERIFY(read.count() > 0 || read.wait(10000));
    QCOMPARE(folders.Directory(), linked);
    doubleClickEntry(*form, "sym.icl");

    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    QCOMPARE(modals_->messages().at(0).text, "Icon library changed!");
    QCOMPARE(contentsOf(wincmd), "[Configuration]\r\nIconLib=C:\\linkicons\\sym.icl\r\n");
}

void MainWindowTest::dialogStartsInTheFolderLastOpened() {
    rememberWincmdIni("/nowhere/WINCMD.INI");
    QVERIFY(QDir(folder_->path()).mkdir("opened"));
    auto form = startWindow();
    QVERIFY(form);
    QVERIFY(form->DirectoryListBox1->setDirectory(nameOf(folder_->filePath("opened"))));
    std::string dialogFolder;
    modals_->answerNextDialog([&](TOpenDialog& dialog) {
        // Read while the dialog is open and kept in a variable of the test, because the comparison
        // takes place after Escape has closed the dialog.
        dialogFolder = dialog.CurrentFolder();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTRY_COMPARE(modals_->dialogsShown(), 1);
    QCOMPARE(QString::fromStdString(dialogFolder), folder_->filePath("opened"));
    // The settings file is still found beside the program, wherever the browser went.
    QCOMPARE(form->wcIniPath(), std::string("/nowhere/WINCMD.INI"));
}

void MainWindowTest::windowShape() {
    rememberWincmdIni("/nowhere/WINCMD.INI");
    auto form = startWindow();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), "Tolvane");
    QCOMPARE(form->size(), QSize(503, 363));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(form->minimumSize(), QSize(503, 363));
    QCOMPARE(form->maximumSize(), QSize(503, 363));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!form->windowIcon().isNull());
    // Both designed sizes are there, each drawn for its size rather than scaled.
    QImageReader icon(":/tolvane/tolvane.ico");
    QCOMPARE(icon.imageCount(), 2);
    // actualSize() does not promise more than the icon can deliver, so the answer 32 for 32 shows
    // that the larger picture is part of the window's icon and not just of the resource.
    for (const int side : {16, 32})
        QCOMPARE(form->windowIcon().actualSize(QSize(side, side)), QSize(side, side));
    QCOMPARE(form->font().family(), "Tahoma");
    QCOMPARE(QFontInfo(form->font()).pixelSize(), 11);
    QCOMPARE(form->Label2->text(),
             "Choose an icon library...             Double-click the selected file to install it.");
    // The spaces push the second sentence onto a line of its own; "Double-click" is never split.
    QCOMPARE(form->Label2->WrappedLines(),
             (QStringList{"Choose an icon library...",
                          "Double-click the selected file to install it."}));
    QCOMPARE(form->Label10->text(), "Tolvane version 0.2");
    QVERIFY(form->Label5->font().bold() && form->Label10->font().bold());
    QVERIFY(!form->Label4->font().bold() && !form->Label6->font().bold());
    QCOMPARE(form->Button1->text(), "Change...");
    // Centred on the screen.
    const QRect screen = form->screen()->availableGeometry();
    // One pixel of difference is allowed because centres are whole numbers. On a screen 1920
    // pixels wide the centre is 959; a window 503 wide has its centre at 959 if it starts at 708
    // and at 960 if it starts at 709, and both count as centred.
    QVERIFY(qAbs(form->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form->frameGeometry().center().y() - screen.center().y()) <= 1);
}

void MainWindowTest::everyDesignedTextKeepsToItsDesignedRoom_data() {
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<bool>("drawnAtTheDesignedSize");
    QTest::newRow("Tahoma's metrics") << QString() << true;
    // Without fonts-wine, which the package only recommends.
    QTest::newRow("a wider stand-in face") << QStringLiteral("DejaVu Sans") << false;
}

// Whatever face stands in for Tahoma, every designed text keeps to its
// designed place, judged by its drawn ink: the texts are drawn at the
// designed size where it fits, and smaller only where a one-line text's ink
// at the designed size would run past its room.
void MainWindowTest::everyDesignedTextKeepsToItsDesignedRoom() {
    QFETCH(QString, standIn);
    QFETCH(bool, drawnAtTheDesignedSize);
    if (!standIn.isEmpty()) {
        QFontDatabase::removeAllApplicationFonts();
        QFont::insertSubstitution(QStringLiteral("Tahoma"), standIn);
    }
    const auto restore = qScopeGuard([&standIn] {
        if (standIn.isEmpty())
            return;
        QFont::removeSubstitutions(QStringLiteral("Tahoma"));
        TApplication::instance()->Initialize();
    });
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(windowrows::designedTextPixels);
    const QString found = QFontInfo(tahoma).family();
    if (standIn.isEmpty() && found != QStringLiteral("Tahoma"))
        QSKIP("no face of Tahoma's metrics is installed (fonts-wine)");
    if (!standIn.isEmpty() && found != standIn)
        QSKIP(qPrintable(standIn + QStringLiteral(" is not installed")));
    modals_->answerNextDialog(
        [](TOpenDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    TForm1 form;
    bool fitsAtTheDesignedSize = true;
    for (const windowrows::DesignedRoom& room : windowrows::designedRooms) {
        auto* label = form.findChild<TLabel*>(text(room.label));
        QVERIFY(label);
        const QSize ink = inkExtentOf(*label);
        QVERIFY2(label->x() + ink.width() <= room.right,
                 qPrintable(QStringLiteral("%1 inks up to %2")
                                .arg(label->objectName())
                                .arg(label->x() + ink.width())));
        if (label->wordWrap()) {
            QVERIFY(label->y() + ink.height() <= room.bottom);
            continue;
        }
        QFont designed = label->font();
        designed.setLetterSpacing(QFont::PercentageSpacing, 100);
        designed.setPixelSize(windowrows::designedTextPixels);
        if (label->x() + inkExtentOf(*label, designed).width() > room.right)
            fitsAtTheDesignedSize = false;
    }
    QCOMPARE(fitsAtTheDesignedSize, drawnAtTheDesignedSize);
    const int drawn = QFontInfo(form.Label4->font()).pixelSize();
    QCOMPARE(drawn == windowrows::designedTextPixels, drawnAtTheDesignedSize);
}

void MainWindowTest::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("creationOrder");
    int order = 0;
    // A row's position in the table is its expected place in the order of creation, so moving a
    // row changes what the test demands.
    for (const auto& row : windowrows::designedControls)
        QTest::newRow(row.name.data())
            << text(row.name) << QRect(row.left, row.top, row.width, row.height) << order++;
}

void MainWindowTest::controlsStandWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, creationOrder);
    // A cancelled first start: Label3 reads "not defined!!!".
    modals_->answerNextDialog(
        [](TOpenDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    TForm1 form;
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    // A label holds all the ink of its caption. An auto-sized one whose
    // caption needs more room in the font used here than in the designed one
    // grows to hold it, only in width, and by less than a character more
    // than its ink. Label3's caption is set at run time, and the label takes
    // that caption's size, within its designed row.
    const auto* label = qobject_cast<TLabel*>(control);
    if (label && !label->Caption().empty()) {
        const QSize ink = inkExtentOf(*label);
        const QRect shown = control->geometry();
        QVERIFY2(shown.width() >= ink.width() && shown.height() >= ink.height(),
                 qPrintable(QStringLiteral("%1x%2 holds no ink of %3x%4")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(ink.width())
                                .arg(ink.height())));
        const int character = QFontMetrics(label->font()).averageCharWidth();
        if (label->AutoSize() && !label->wordWrap()) {
            const int designedWidth = name == "Label3" ? 0 : geometry.width();
            QVERIFY(shown.width() >= designedWidth);
            QVERIFY2(
                shown.width() < std::max(designedWidth + 1, ink.width() + character),
                qPrintable(
                    QStringLiteral("%1 wide for ink %2 wide").arg(shown.width()).arg(ink.width())));
            geometry.setWidth(shown.width());
        }
        if (name == "Label3") {
            QVERIFY(shown.height() <= geometry.height());
            geometry.setHeight(shown.height());
        }
    }
    QCOMPARE(control->geometry(), geometry);
    // Created in the designed order, so that a later control lies above an earlier one.
    QList<QWidget*> controls;
    for (QObject* child : form.children())
        if (child->isWidgetType() && !qobject_cast<TOpenDialog*>(child))
            controls << static_cast<QWidget*>(child);
    QCOMPARE(controls.indexOf(control), creationOrder);
}

void MainWindowTest::tabOrder() {
    rememberWincmdIni("/nowhere/WINCMD.INI");
    auto form = startWindow();
    QVERIFY(form);
    // Qt reports a focus widget only for the active window. Without this, focusWidget() could be
    // null and the lines below would use a null pointer.
    form->activateWindow();
    form->Button1->setFocus();
    // The list holds the button and the five stops that follow it, so the table of expected names
    // has to have six entries.
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QStringList expected;
    for (const std::string_view name : windowrows::tabOrder)
        expected << text(name);
    QCOMPARE(visited, expected);
}

void MainWindowTest::boldLabelsLookBoldAtAnyScale_data() {
    addScaleRows({1.0, 1.5, 2.0, 3.0});
}

void MainWindowTest::boldLabelsLookBoldAtAnyScale() {
    QFETCH(qreal, scale);
    rememberWincmdIni("/nowhere/WINCMD.INI");
    auto form = startWindow();
    QVERIFY(form);
    for (TLabel* bold : {form->Label5, form->Label10}) {
        // The same caption in the same place, not bold.
        TLabel regular(form.get());
        regular.setFont(form->Label4->font());
        regular.setWordWrap(bold->wordWrap());
        regular.setGeometry(bold->geometry());
        regular.setCaption(bold->Caption());
        // Called once font, place and caption are set, just as for the other labels that these
        // tests build by hand.
        regular.Loaded();
        // Bold strokes are about twice as thick as regular ones. Emboldening
        // that does not grow with the scale falls below 1.4 times the ink at
        // a scale factor of 1.5 and further below above it.
        const qint64 boldInk = inkOf(*bold, scale);
        const qint64 regularInk = inkOf(regular, scale);
        // Whole-number form of "more than 1.4 times": 1500 against 1000 gives 15000 over 14000 and
        // passes, while 1400 against 1000 gives equal products and fails.
        QVERIFY2(boldInk * 10 > regularInk * 14,
                 qPrintable(QStringLiteral("%1: %2 bold against %3 regular")
                                .arg(bold->objectName())
                                .arg(boldInk)
                                .arg(regularInk)));
    }
}

void MainWindowTest::autoSizedLabelsHoldTheirCaptionsWhole_data() {
    addScaleRows({1.0, 1.5, 2.0});
}

void MainWindowTest::autoSizedLabelsHoldTheirCaptionsWhole() {
    QFETCH(qreal, scale);
    rememberWincmdIni("/nowhere/WINCMD.INI");
    auto form = startWindow();
    QVERIFY(form);
    int measured = 0;
    // findChildren() returns a finished list before the loop begins, so the twins added to the
    // form further down are not visited themselves.
    for (TLabel* label : form->findChildren<TLabel*>()) {
        // A wrapping label takes its lines from its width, and an empty one draws no ink, so the
        // measurement below would say nothing about either.
        if (!label->AutoSize() || label->wordWrap() || label->Caption().empty())
            continue;
        ++measured;
        const QSize hint = label->sizeHint();
        QVERIFY2(label->width() >= hint.width() && label->height() >= hint.height(),
                 qPrintable(label->objectName()));
        // The same caption drawn with room to spare: all its ink lies within
        // the size the label takes, bold strokes and letter spacing included.
        TLabel twin(form.get());
        twin.setFont(label->font());
        // Switched off so that the twin keeps the larger size given below. If it shrank to its
        // caption, ink past the edge would be cut off and could not be found.
        twin.setAutoSize(false);
        twin.setTransparent(true);
        // Twice the hinted size and 20 pixels more: a hint of 100 by 13 gives a twin of 220 by 46,
        // so ink beyond the hint still lands in the image.
        twin.setGeometry(QRect(label->pos(), hint * 2 + QSize(20, 20)));
        twin.setCaption(label->Caption());
        twin.Loaded();
        const QImage image = drawnOnWhite(twin, scale);
        // Starts out empty, and uniting an empty rectangle with a pixel gives just that pixel, so
        // this grows into the smallest frame around all the ink. Its coordinates are device
        // pixels.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 255)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY2(!ink.isEmpty(), qPrintable(label->objectName()));
        // The hint is scaled up to device pixels for the comparison. A hint of 100 at scale 1.5
        // allows columns 0 to 149, and as right() is the last inked column, it must be less than
        // 150.
        QVERIFY2(ink.right() < hint.width() * scale && ink.bottom() < hint.height() * scale,
                 qPrintable(QStringLiteral("%1: ink reaches %2, %3 of a %4 by %5 label")
                                .arg(label->objectName())
                                .arg(ink.right() / scale)
                                .arg(ink.bottom() / scale)
                                .arg(hint.width())
                                .arg(hint.height())));
    }
    // Label1, Label3 and the five on the right, the bold one among them.
    QCOMPARE(measured, 7);
}

void MainWindowTest::wrappedCaptionsBreakAtSpacesOnly_data() {
    QTest::addColumn<QString>("caption");
    // The label is as wide as this text, plus `extra` pixels.
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<int>("extra");
    QTest::addColumn<QStringList>("lines");
    struct Row {
        const char* name;
        const char* caption;
        const char* widthOf;
        int extra;
        QStringList lines;
    };
    // The widths are given as text, not as numbers, so the rows hold whatever font the test runs
    // with.
    const Row rows[] = {
        {"a line exactly as wide as the label",
         "one two three",
         "one two",
         0,
         {"one two", "three"}},
        {"a pixel short of it", "one two three", "one two", -1, {"one", "two", "three"}},
        {"the whole caption fits", "one two three", "one two three", 0, {"one two three"}},
        {"spaces between words stay, those at a break go",
         "one   two    three",
         "one   two",
         1,
         {"one   two", "three"}},
        {"a word wider than the label keeps a line of its own",
         "Double-click it",
         "Double",
         0,
         {"Double-click", "it"}},
        {"spaces before the first word", "  one two", "one", 0, {"one", "two"}},
        {"spaces only", "   ", "one", 0, {}},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << QString(row.caption) << QString(row.widthOf) << row.extra
                                << row.lines;
}

void MainWindowTest::wrappedCaptionsBreakAtSpacesOnly() {
    QFETCH(QString, caption);
    QFETCH(QString, widthOf);
    QFETCH(int, extra);
    QFETCH(QStringList, lines);
    QWidget window;
    TLabel label(&window);
    label.setWordWrap(true);
    label.setAutoSize(false);
    label.setCaption(caption.toStdString());
    label.Loaded();
    const qreal width = QFontMetricsF(label.font()).horizontalAdvance(widthOf);
    // Text widths can be fractions and widget widths cannot. If "one two" measures 41.3 pixels,
    // the label gets 42 and the text just fits; with `extra` at -1 it gets 41, which is too narrow
    // and forces a break after "one".
    label.resize(int(std::ceil(width)) + extra, 100);
    QCOMPARE(label.WrappedLines(), lines);
}

void MainWindowTest::everyControlIsNamedForScreenReaders() {
    QStringList unnamedInDialog;
    // Serves both dialogs and adds to one list, which is checked at the end. The names are
    // collected before Escape, while the dialog still has its controls on show.
    const auto checkDialog = [&](TOpenDialog& dialog) {
        unnamedInDialog << unnamedControls(dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    // No path is remembered in this test, so the start itself opens the first dialog; the second
    // comes from the button. Together they make the two that are expected.
    modals_->answerNextDialog(checkDialog);
    auto form = startWindow();
    QVERIFY(form);
    // Once more with the name typed into a combo box, the dialog's other style.
    form->IniOpen1->setFileEditStyle(TOpenDialog::fsComboBox);
    modals_->answerNextDialog(checkDialog);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTRY_COMPARE(modals_->dialogsShown(), 2);
    QVERIFY2(unnamedInDialog.isEmpty(), qPrintable(unnamedInDialog.join(", ")));
    const QStringList unnamed = unnamedControls(*form);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // The walk reached every control of the description, the dialog aside.
    const QList<QWidget*> reached = controlsOf(*form);
    // Without this check an accessibility walk that found nothing would report no unnamed controls
    // and the test would pass. A direct child that is a window, as the dialog is, is exempt.
    for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(control->isWindow() || reached.contains(control),
                 qPrintable(control->objectName()));
    // The path is heard together with what it is.
    const auto labels =
        QAccessible::queryAccessibleInterface(form->Label3)->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->object(), form->Label1);
}

void MainWindowTest::closingEndsTheProgramWithoutWriting() {
    rememberWincmdIni("/nowhere/WINCMD.INI");
    const QByteArray settingsBefore = contentsOf(settingsFile());
    const QStringList filesBefore =
        QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden);
    // The cast relies on the test's main function having created a TApplication and not a plain
    // QApplication.
    TApplication& application = *TApplication::instance();
    TForm1& form = application.CreateForm<TForm1>();
    // The timer can fire only once the event loop runs, so the window closes inside Run() and not
    // before it. With the form as its context, the call is dropped if the form is gone by then.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    // Run() returning at all shows that closing the window ends the program; the 0 says that it
    // ended normally.
    QCOMPARE(application.Run(), 0);
    QCOMPARE(contentsOf(settingsFile()), settingsBefore);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
}

void MainWindowTest::startingFolderAndDrivesAreReadOnce() {
    // WINCMD.INI in a Wine prefix: the drive box reads that prefix's drives,
    // which shows when it reads its drives, the mount table with them.
    QDir root(folder_->path());
    QVERIFY(root.mkpath("prefix/dosdevices"));
    QVERIFY(root.mkpath("prefix/drive_c/wincmd"));
    // The target is relative to dosdevices, so "../drive_c" leads to prefix/drive_c. The link's
    // name is the drive that the last check looks for.
    link("../drive_c", root.filePath("prefix/dosdevices/c:"));
    rememberWincmdIni(root.filePath("prefix/drive_c/wincmd/WINCMD.INI"));
    QVERIFY(root.mkdir("sub"));
    put(root.filePath("a.icl"), "");
    // Created after the files are laid out and before the window starts, so that the count covers
    // the openings of the start and none from the preparation.
    FolderOpenings openings;
    QVERIFY(openings.watch(folder_->path()));
    QVERIFY(openings.watch(root.filePath("prefix/dosdevices")));

    auto form = startWindow();
    QVERIFY(form);
    // Lets work that the start has put off run before the count is taken; a second reading that
    // came later would otherwise go unnoticed.
    QCoreApplication::processEvents();

    const QMap<QString, int> counts = openings.take();
    // Exactly 1 is required: 0 would mean that the folder was not read at all, 2 that the start
    // read it twice.
    QCOMPARE(counts.value(folder_->path()), 1);
    QCOMPARE(counts.value(root.filePath("prefix/dosdevices")), 1);
    // The counts alone could also come from a reading whose result was lost. These last checks
    // show that the file list, the folder list and the drive box did receive their entries.
    QCOMPARE(form->FileListBox1->Count(), 1);
    QVERIFY(form->DirectoryListBox1->model()->rowCount() > 1);
    QVERIFY(form->DriveComboBox1->findText("c: ", Qt::MatchStartsWith) >= 0);
}

TOLVANE_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
