// Icon libraries for a file manager that runs under Wine: the Windows path of
// a file in a Wine prefix, and the double-click that writes it.

#include "Files.h"
#include "Folders.h"
#include "ModalScript.h"
#include "Mouse.h"
#include "SettingsFile.h"
#include "TIniFile.h"
#include "TestMain.h"
#include "Unit1.h"
#include "WinePrefix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::contentsOf;
using testsupport::link;
using testsupport::ModalScript;
using testsupport::nameOf;
using testsupport::pathOf;
using testsupport::touch;

class WinePrefixTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void prefixOfAFile_data();
    void prefixOfAFile();
    void windowsPaths_data();
    void windowsPaths();
    void drivesAreListedInLetterOrder();
    void driveBoxOffersTheUserPrefixDrives();
    void driveBoxOffersThePrefixOfWincmdIni_data();
    void driveBoxOffersThePrefixOfWincmdIni();
    void windowOffersTheDrivesOfItsWincmdIni();
    void doubleClickWritesTheWindowsPath();
    void fileNoDriveReachesIsRefused();
    void wincmdIniOutsideAnyPrefixGetsThePosixPath();

private:
    QString at(const QString& relative) const { return root_.filePath(relative); }
    QString resolvedRoot() const { return QFileInfo(root_.path()).canonicalFilePath(); }
    void installByDoubleClick(const QString& wincmd, const QString& iconFolder,
                              const QString& name);

    QTemporaryDir root_;
    std::unique_ptr<ModalScript> modals_;
};

void WinePrefixTest::initTestCase() {
    QVERIFY(root_.isValid());
    // A prefix as Wine makes it: c: a folder inside it, d: a second drive
    // within c:, z: the whole file system.
    QVERIFY(QDir().mkpath(at("wine/dosdevices")));
    QVERIFY(QDir().mkpath(at("wine/drive_c/Games/CD")));
    link("../drive_c", at("wine/dosdevices/c:"));
    link(at("wine/drive_c/Games/CD"), at("wine/dosdevices/d:"));
    link("/", at("wine/dosdevices/z:"));
    link("/dev/null", at("wine/dosdevices/c::"));  // a raw device, not a drive
    link(at("nowhere"), at("wine/dosdevices/e:")); // leads nowhere
    touch(at("wine/drive_c/Program Files/Icons/red.icl"));
    touch(at("wine/drive_c/Games/CD/cd.icl"));
    touch(at("outside/blue.icl"));
    link(at("outside"), at("wine/drive_c/linked"));
    touch(at("wine/drive_c/wincmd/WINCMD.INI"));
    // A prefix that reaches only its own c: drive.
    QVERIFY(QDir().mkpath(at("closed/dosdevices")));
    QVERIFY(QDir().mkpath(at("closed/drive_c/wincmd")));
    link("../drive_c", at("closed/dosdevices/c:"));
    link(at("wine"), at("wine-link"));
}

void WinePrefixTest::prefixOfAFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix"); // empty: none
    QTest::newRow("WINCMD.INI in drive_c") << "wine/drive_c/wincmd/WINCMD.INI"
                                           << "wine";
    QTest::newRow("a file not made yet") << "wine/drive_c/wincmd/new.ini"
                                         << "wine";
    QTest::newRow("in a folder not made yet") << "wine/drive_c/a/b/WINCMD.INI"
                                              << "wine";
    QTest::newRow("through a link to the prefix") << "wine-link/drive_c/wincmd/WINCMD.INI"
                                                  << "wine";
    QTest::newRow("the prefix folder itself") << "wine/WINCMD.INI"
                                              << "wine";
    QTest::newRow("outside any prefix") << "outside/WINCMD.INI"
                                        << "";
}

void WinePrefixTest::prefixOfAFile() {
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    const auto found = wine::prefixOf(nameOf(at(file)));
    QCOMPARE(found.has_value(), !prefix.isEmpty());
    if (found)
        QCOMPARE(QString::fromStdString(*found), resolvedRoot() + '/' + prefix);
}

void WinePrefixTest::windowsPaths_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>(
        "windowsPath"); // %1: the resolved temporary folder, "\"-separated; empty: none
    QTest::newRow("on C:") << "wine"
                           << "wine/drive_c/Program Files/Icons/red.icl"
                           << "C:\\Program Files\\Icons\\red.icl";
    QTest::newRow("two drives reach it: the longest target wins") << "wine"
                                                                  << "wine/drive_c/Games/CD/cd.icl"
                                                                  << "D:\\cd.icl";
    QTest::newRow("outside the prefix, through Z:") << "wine"
                                                    << "outside/blue.icl"
                                                    << "Z:%1\\outside\\blue.icl";
    QTest::newRow("a link inside the tree leads outside it") << "wine"
                                                             << "wine/drive_c/linked/blue.icl"
                                                             << "Z:%1\\outside\\blue.icl";
    QTest::newRow("reached through a link to the prefix")
        << "wine"
        << "wine-link/drive_c/Program Files/Icons/red.icl"
        << "C:\\Program Files\\Icons\\red.icl";
    QTest::newRow("no drive reaches it") << "closed"
                                         << "outside/blue.icl"
                                         << "";
}

void WinePrefixTest::windowsPaths() {
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QFETCH(QString, windowsPath);
    const auto drives = wine::drivesOf(nameOf(at(prefix)));
    const auto path = wine::windowsPathOf(nameOf(at(file)), drives);
    QCOMPARE(path.has_value(), !windowsPath.isEmpty());
    if (path)
        QCOMPARE(QString::fromStdString(*path),
                 windowsPath.replace("%1", QString(resolvedRoot()).replace('/', '\\')));
}

void WinePrefixTest::drivesAreListedInLetterOrder() {
    QString letters;
    for (const wine::Drive& drive : wine::drivesOf(nameOf(at("wine"))))
        letters += QChar::fromLatin1(drive.letter);
    QCOMPARE(letters, "cdz");
}

void WinePrefixTest::driveBoxOffersTheUserPrefixDrives() {
    qputenv("WINEPREFIX", QFile::encodeName(at("wine")));
    TDirectoryListBox folders;
    TDriveComboBox drives;
    drives.setDirList(&folders);
    drives.show();
    qunsetenv("WINEPREFIX");
    const QString driveC = resolvedRoot() + "/wine/drive_c";
    const int c = drives.findText("c: " + driveC);
    QVERIFY2(c >= 0, "the c: drive of the prefix is not offered");
    QVERIFY(drives.findText("z: /") > c);
    QCOMPARE(drives.findText("e: " + at("nowhere")), -1);

    // Choosing it moves the browser to the folder the letter leads to.
    const QString startFolder = QDir::currentPath();
    drives.setFocus();
    drives.setCurrentIndex(c - 1);
    QTest::keyClick(&drives, Qt::Key_Down);
    QCOMPARE(drives.currentIndex(), c);
    QCOMPARE(QString::fromStdString(folders.Directory()), driveC);
    QCOMPARE(QString::fromStdString(sys::workingFolder()), driveC);
    QDir::setCurrent(startFolder);
}

void WinePrefixTest::driveBoxOffersThePrefixOfWincmdIni_data() {
    QTest::addColumn<QString>("wincmd");
    QTest::addColumn<QString>("userPrefix");
    QTest::addColumn<QString>("offered"); // the prefix whose drives are offered
    QTest::newRow("WINCMD.INI in a prefix, another one the user's")
        << "wine/drive_c/wincmd/WINCMD.INI"
        << "closed"
        << "wine";
    QTest::newRow("WINCMD.INI in the user's prefix") << "closed/drive_c/wincmd/WINCMD.INI"
                                                     << "closed"
                                                     << "closed";
    QTest::newRow("WINCMD.INI outside any prefix") << "outside/WINCMD.INI"
                                                   << "closed"
                                                   << "closed";
    QTest::newRow("WINCMD.INI not known yet") << ""
                                              << "wine"
                                              << "wine";
}

void WinePrefixTest::driveBoxOffersThePrefixOfWincmdIni() {
    QFETCH(QString, wincmd);
    QFETCH(QString, userPrefix);
    QFETCH(QString, offered);
    qputenv("WINEPREFIX", QFile::encodeName(at(userPrefix)));
    TDriveComboBox drives;
    drives.setFileManagerIni(wincmd.isEmpty() ? std::string() : nameOf(at(wincmd)));
    drives.show();
    qunsetenv("WINEPREFIX");

    QStringList wineDrives;
    for (const TDrive& drive : drives.Drives())
        if (drive.label.size() > 2 && drive.label[1] == ':')
            wineDrives << drive.label.left(2) + ' ' + QFile::decodeName(drive.root.c_str());
    QStringList expected;
    for (const wine::Drive& drive : wine::drivesOf(nameOf(at(offered))))
        expected << QChar::fromLatin1(drive.letter) + QString(": ") + pathOf(drive.target);
    QCOMPARE(wineDrives, expected);
}

void WinePrefixTest::windowOffersTheDrivesOfItsWincmdIni() {
    // The user's own prefix is another one: only the prefix of WINCMD.INI
    // gives drives the file manager can read.
    qputenv("WINEPREFIX", QFile::encodeName(at("closed")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
    const std::string settingsFile = settings::settingsFileName();
    settings::createFolderOf(settingsFile);
    TIniFile(settingsFile)
        .WriteString("main", "wcini_path", nameOf(at("wine/drive_c/wincmd/WINCMD.INI")));
    modals_ = std::make_unique<ModalScript>();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    qunsetenv("WINEPREFIX");
    QFile::remove(pathOf(settingsFile));

    TDriveComboBox& drives = *form.DriveComboBox1;
    const QString driveC = resolvedRoot() + "/wine/drive_c";
    int c = -1;
    for (int i = 0; i < drives.count(); ++i)
        if (drives.itemText(i).startsWith("c: "))
            c = i;
    QVERIFY2(c >= 0, "no c: drive is offered");
    QCOMPARE(drives.itemData(c, Qt::ToolTipRole).toString(), driveC);
}

void WinePrefixTest::installByDoubleClick(const QString& wincmd, const QString& iconFolder,
                                          const QString& name) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
    const std::string settingsFile = settings::settingsFileName();
    settings::createFolderOf(settingsFile);
    QFile::remove(pathOf(settingsFile));
    TIniFile(settingsFile).WriteString("main", "wcini_path", nameOf(wincmd));
    modals_ = std::make_unique<ModalScript>();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.DirectoryListBox1->setDirectory(nameOf(iconFolder)));
    TFileListBox& list = *form.FileListBox1;
    int row = 0;
    while (row < list.Count() && QString::fromStdString(list.Item(row)) != name)
        ++row;
    QVERIFY(row < list.Count());
    testsupport::clickThenDoubleClick(list, testsupport::rowCentre(list, row));
    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    QFile::remove(pathOf(settingsFile));
}

void WinePrefixTest::doubleClickWritesTheWindowsPath() {
    const QString wincmd = at("wine/drive_c/wincmd/WINCMD.INI");
    installByDoubleClick(wincmd, at("wine/drive_c/Program Files/Icons"), "red.icl");
    QCOMPARE(modals_->messages().at(0).text, "Icon library changed!");
    QCOMPARE(contentsOf(wincmd),
             QByteArray("[Configuration]\r\nIconLib=C:\\Program Files\\Icons\\red.icl\r\n"));
}

void WinePrefixTest::fileNoDriveReachesIsRefused() {
    const QString wincmd = at("closed/drive_c/wincmd/WINCMD.INI");
    installByDoubleClick(wincmd, at("outside"), "blue.icl");
    const QString text = modals_->messages().at(0).text;
    QVERIFY2(text.contains(at("outside/blue.icl")) && text.contains("has no drive for it"),
             qPrintable(text));
    QVERIFY(!QFileInfo::exists(wincmd));
}

void WinePrefixTest::wincmdIniOutsideAnyPrefixGetsThePosixPath() {
    const QString wincmd = at("outside/WINCMD.INI");
    installByDoubleClick(wincmd, at("outside"), "blue.icl");
    QCOMPARE(contentsOf(wincmd),
             "[Configuration]\r\nIconLib=" + QFile::encodeName(at("outside/blue.icl")) + "\r\n");
    QFile::remove(wincmd);
}

TOLVANE_TEST_MAIN(WinePrefixTest)
#include "tst_wineprefix.moc"
