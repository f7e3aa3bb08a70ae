// Icon library files whose names are not plain: listed and installed byte
// for byte, or refused whole, never mangled.

#include "Files.h"
#include "ModalScript.h"
#include "Mouse.h"
#include "SettingsFile.h"
#include "TestMain.h"
#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::contentsOf;
using testsupport::ModalScript;
using testsupport::nameOf;
using testsupport::pathOf;

// Runs each file name of a table through the real form: the icon library is created on disk, found
// in the list and double-clicked, and WINCMD.INI is then compared byte for byte. Qt Test calls
// init() and cleanup() around every row, so each row gets its own folder and settings file. Names
// with a line break must produce a refusal message and leave WINCMD.INI untouched.
class FileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installedByteForByte_data();
    void installedByteForByte();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string settingsFile_;
    // Kept as raw bytes in a member because cleanup() needs the path after the test function has
    // returned.
    std::string iconLibrary_;
};

void FileNamesTest::init() {
    // A new folder for each row; assigning it also deletes the previous row's, so the mkdir of
    // "icons" cannot meet an existing one.
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // Set before the settings file's name is asked for, so that the name can follow it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->filePath("config")));
    settingsFile_ = settings::settingsFileName();
    settings::createFolderOf(settingsFile_);
    ::unlink(settingsFile_.c_str());
}

void FileNamesTest::cleanup() {
    ::unlink(settingsFile_.c_str());
    // Removing a folder by name goes through Unicode text, which cannot name
    // every file, so the icon library goes by its bytes.
    ::unlink(iconLibrary_.c_str());
}

void FileNamesTest::installedByteForByte_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("installable");
    // In UTF-8, E9 must be followed by continuation bytes, not a space, and FF never occurs.
    QTest::newRow("not valid UTF-8") << QByteArray("caf\xE9 \xFF.icl") << true;
    QTest::newRow("UTF-8 letters") << QByteArray("\xC3\xA6\xC3\xB8\xC3\xA5.icl") << true;
    QTest::newRow("space at the start") << QByteArray(" lead.icl") << true;
    QTest::newRow("spaces inside and before the extension") << QByteArray("in side .icl") << true;
    QTest::newRow("double quotes") << QByteArray("\"quoted\".icl") << true;
    QTest::newRow("single quotes") << QByteArray("'single'.icl") << true;
    QTest::newRow("INI punctuation") << QByteArray("[a]=b;c.icl") << true;
    QTest::newRow("upper-case extension") << QByteArray("LOUD.ICL") << true;
    // Written as is, this name would split the IconLib entry over two lines.
    QTest::newRow("line feed") << QByteArray("line\nbreak.icl") << false;
    QTest::newRow("carriage return") << QByteArray("line\rbreak.icl") << false;
}

void FileNamesTest::installedByteForByte() {
    QFETCH(QByteArray, name);
    QFETCH(bool, installable);
    const std::string folder = nameOf(folder_->path());
    const std::string icons = folder + "/icons";
    // The member is set before the first check, since a failed QCOMPARE returns at once and
    // cleanup() still has to remove the file.
    const std::string iconLibrary = iconLibrary_ = icons + "/" + name.toStdString();
    const std::string wincmd = folder + "/WINCMD.INI";
    QCOMPARE(::mkdir(icons.c_str(), 0700), 0);
    QVERIFY(testsupport::makeFile(iconLibrary));
    const QByteArray original = "[Configuration]\r\nIconLib=C:\\old.icl\r\n";
    testsupport::put(pathOf(wincmd), original);
    TIniFile(settingsFile_).WriteString("main", "wcini_path", wincmd);

    ModalScript modals;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.DirectoryListBox1->setDirectory(icons));
    TFileListBox& list = *form.FileListBox1;
    // Exactly one row: the name was neither dropped nor split in two.
    QCOMPARE(list.Count(), 1);
    QCOMPARE(QByteArray::fromStdString(list.Item(0)), name);
    testsupport::clickThenDoubleClick(list, testsupport::rowCentre(list, 0));
    QTRY_COMPARE(modals.messages().size(), std::size_t(1));

    if (installable) {
        QCOMPARE(modals.messages().at(0).text, "Icon library changed!");
        // Comparing the whole file also covers the line ends and the section header. For "
        // lead.icl" the value ends in "/icons/ lead.icl", so its space stands inside the path.
        QCOMPARE(contentsOf(pathOf(wincmd)),
                 "[Configuration]\r\nIconLib=" + QByteArray::fromStdString(iconLibrary) + "\r\n");
        QCOMPARE(TIniFile(wincmd).ReadString("Configuration", "IconLib", ""), iconLibrary);
    } else {
        // Refused for its own reason, naming the file: WINCMD.INI itself is writable.
        QCOMPARE(modals.messages().at(0).text,
                 pathOf(iconLibrary) + " cannot be installed: its name holds a line break.");
        QCOMPARE(modals.messages().at(0).icon, QMessageBox::NoIcon);
        QTest::qWait(50); // room for a wrong "Icon library changed!" to show up
        QCOMPARE(modals.messages().size(), std::size_t(1));
        QCOMPARE(contentsOf(pathOf(wincmd)), original);
    }
}

TOLVANE_TEST_MAIN(FileNamesTest)
#include "tst_filenames.moc"
