// Icon libraries for a file manager that runs under Wine: the Windows path of
// a file in a Wine prefix, and the double-click that writes it.

#include "FileManagerPath.h"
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

#include <cstring>

using testsupport::contentsOf;
using testsupport::link;
using testsupport::ModalScript;
using testsupport::nameOf;
using testsupport::pathOf;
using testsupport::put;
using testsupport::touch;

namespace {

// Builds the text of a system.reg whose CodePage key holds `codePage`. An "ACP" value also stands
// in the Language key before it, so a reader that takes the first "ACP" without minding its key
// gets 65001 and fails. The backslashes in key names are doubled in the file itself, hence four in
// each literal.
QByteArray registryWithCodePage(const QByteArray& codePage) {
    return "WINE REGISTRY Version 2\n"
           ";; All keys relative to REGISTRY\\\\Machine\n\n"
           "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Language] 1797359097\n"
           "\"ACP\"=\"65001\"\n\n"
           "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\CodePage] 1797359097\n"
           "#time=1dd8cc196d4f47c\n"
           "\"1252\"=\"c_1252.nls\"\n"
           "\"ACP\"=\"" +
           codePage +
           "\"\n"
           "\"OEMCP\"=\"437\"\n";
}

// A folder in drive_c whose Windows path, "C:\" and the folder and
// "\long.icl", is `bytes` bytes long.
QString longIconFolder(int bytes) {
    // The drive part takes 3 bytes and the file part 9, so 260 leaves 248 for the folder: 200
    // letters, a separator and 47 letters. All characters are ASCII, so characters and bytes count
    // alike. `bytes` must be at least 214, or the second folder has no name.
    const int folder = bytes - int(std::strlen("C:\\")) - int(std::strlen("\\long.icl"));
    return "wine/drive_c/" + QString(200, 'L') + '/' + QString(folder - 201, 'M');
}

} // namespace

// The slots share one tree under root_ and run in the order declared here, which matters.
// doubleClickWritesTheWindowsPath needs the WINCMD.INI of "wine" still empty, as initTestCase made
// it. valueIsWhatTheFileManagerReads deletes that file, after which wc-link.ini leads nowhere, so
// the tests that use the link come earlier.
class WinePrefixTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void prefixOfAFile_data();
    void prefixOfAFile();
    void windowsPaths_data();
    void windowsPaths();
    void windowsNames_data();
    void windowsNames();
    void codePageOfAPrefix_data();
    void codePageOfAPrefix();
    void drivesAreListedInLetterOrder();
    void driveBoxOffersTheUserPrefixDrives();
    void driveBoxOffersThePrefixOfWincmdIni_data();
    void driveBoxOffersThePrefixOfWincmdIni();
    void windowOffersTheDrivesOfItsWincmdIni();
    void doubleClickWritesTheWindowsPath();
    void fileNoDriveReachesIsRefused();
    void wincmdIniOutsideAnyPrefixGetsTheUserPrefixPath_data();
    void wincmdIniOutsideAnyPrefixGetsTheUserPrefixPath();
    void valueIsWhatTheFileManagerReads_data();
    void valueIsWhatTheFileManagerReads();
    void wincmdIniNameTheCodePageCannotHoldIsRefused();

private:
    QString at(const QString& relative) const { return root_.filePath(relative); }
    // The temporary folder may itself lie behind a link. Paths that come back resolved must be
    // compared with this form, not with at().
    QString resolvedRoot() const { return QFileInfo(root_.path()).canonicalFilePath(); }
    // Leaves its one message in modals_, where the caller reads it after the window is gone.
    void installByDoubleClick(const QString& wincmd, const QString& iconFolder,
                              const QString& name);

    QTemporaryDir root_;
    // Made anew for each window, so that messages().at(0) belongs to the latest one. It is a
    // member because it must outlive the form, which is local to the function that opens it.
    std::unique_ptr<ModalScript> modals_;
};

// Qt Test runs this once before the other slots and runs none of them if it fails. The tree it
// makes is the input of nearly every row below.
void WinePrefixTest::initTestCase() {
    QVERIFY(root_.isValid());
    // A prefix as Wine makes it: c: a folder inside it, d: a second drive
    // within c:, z: the whole file system.
    QVERIFY(QDir().mkpath(at("wine/dosdevices")));
    QVERIFY(QDir().mkpath(at("wine/drive_c/Games/CD")));
    // A relative link is read from the folder that holds it, so "../drive_c" from wine/dosdevices
    // is wine/drive_c.
    link("../drive_c", at("wine/dosdevices/c:"));
    // Since this target lies inside that of c:, cd.icl can be named both C:\Games\CD\cd.icl and
    // D:\cd.icl, which windowsPaths uses to check which drive is preferred.
    link(at("wine/drive_c/Games/CD"), at("wine/dosdevices/d:"));
    link("/", at("wine/dosdevices/z:"));
    link("/dev/null", at("wine/dosdevices/c::"));  // a raw device, not a drive
    link(at("nowhere"), at("wine/dosdevices/e:")); // leads nowhere
    touch(at("wine/drive_c/Program Files/Icons/red.icl"));
    touch(at("wine/drive_c/Games/CD/cd.icl"));
    touch(at("outside/blue.icl"));
    // Seen from c: the file is C:\linked\blue.icl, but its resolved path is outside/blue.icl,
    // beyond drive_c.
    link(at("outside"), at("wine/drive_c/linked"));
    touch(at("wine/drive_c/wincmd/WINCMD.INI"));
    // A prefix that reaches only its own c: drive.
    QVERIFY(QDir().mkpath(at("closed/dosdevices")));
    QVERIFY(QDir().mkpath(at("closed/drive_c/wincmd")));
    link("../drive_c", at("closed/dosdevices/c:"));
    // A second name for the same prefix. What is found through it is still expected under "wine",
    // the resolved name.
    link(at("wine"), at("wine-link"));
    // A sandboxed prefix: no z:, and a folder outside linked into its c:.
    link(at("outside"), at("closed/drive_c/linkicons"));
    // WINCMD.INI reached through a link from outside any prefix.
    link(at("wine/drive_c/wincmd/WINCMD.INI"), at("wc-link.ini"));
    // A home whose ~/.wine is the prefix above.
    QVERIFY(QDir().mkpath(at("home")));
    link(at("wine"), at("home/.wine"));
    // The code page Wine set from the locale, as system.reg holds it.
    put(at("wine/system.reg"), registryWithCodePage("1252"));
    QVERIFY(QDir().mkpath(at("cyrillic/dosdevices")));
    QVERIFY(QDir().mkpath(at("cyrillic/drive_c/wincmd")));
    link("../drive_c", at("cyrillic/dosdevices/c:"));
    put(at("cyrillic/system.reg"), registryWithCodePage("1251"));
    // Both prefixes get the same four names, so that one name can be tried against two code pages:
    // 1252 holds the accented Latin letter but not the Cyrillic ones, 1251 the other way round.
    // The backslash and the star are legal in Linux names only.
    for (const char* name : {"caf\xC3\xA9.icl", "back\\slash.icl", "star*.icl",
                             "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.icl"}) {
        touch(at("wine/drive_c/Icons/") + QString::fromUtf8(name));
        touch(at("cyrillic/drive_c/Icons/") + QString::fromUtf8(name));
    }
    // The two lengths on either side of the limit: 259 bytes are accepted and 260 refused in
    // valueIsWhatTheFileManagerReads.
    touch(at(longIconFolder(260) + "/long.icl"));
    touch(at(longIconFolder(259) + "/long.icl"));
}

void WinePrefixTest::prefixOfAFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix"); // empty: none
    QTest::newRow("WINCMD.INI in drive_c") << "wine/drive_c/wincmd/WINCMD.INI"
                                           << "wine";
    // Neither this file nor, in the next row, its folders exist, so the prefix has to be found
    // from the part of the path that does.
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
    // The link's own folder is in no prefix; only following the link to its target gives "wine".
    QTest::newRow("through a link from outside to the prefix's file") << "wc-link.ini"
                                                                      << "wine";
}

void WinePrefixTest::prefixOfAFile() {
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    // Presence is compared first, so a row with an empty prefix passes only when nothing is found.
    // The expected path is put together from the resolved root, because Qt gives an empty
    // canonical path for a file that does not exist.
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
    // c:, d: and z: all lead to this file. The target of d:, wine/drive_c/Games/CD, is the
    // longest, so the path is D:\cd.icl and not C:\Games\CD\cd.icl.
    QTest::newRow("two drives reach it: the longest target wins") << "wine"
                                                                  << "wine/drive_c/Games/CD/cd.icl"
                                                                  << "D:\\cd.icl";
    // With a temporary folder /tmp/x the expected path is Z:\tmp\x\outside\blue.icl.
    QTest::newRow("outside the prefix, through Z:") << "wine"
                                                    << "outside/blue.icl"
                                                    << "Z:%1\\outside\\blue.icl";
    // The resolved path is preferred where a drive reaches it: z: does here, so the answer is not
    // C:\linked\blue.icl. Compare the row for a folder linked into c: of "closed", where no drive
    // reaches the resolved path and the path as given is used instead.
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
    QTest::newRow("a folder linked into c:, in a prefix without z:")
        << "closed"
        << "closed/drive_c/linkicons/blue.icl"
        << "C:\\linkicons\\blue.icl";
    // wine-link/.. is the temporary folder again, so this names the same file as the row before.
    // The "..", the "." and the link must be gone from the result, while linkicons, a link too,
    // must stay, for it is the only way in from c:.
    QTest::newRow("a folder linked into c:, through a link to the prefix")
        << "closed"
        << "wine-link/../closed/drive_c/linkicons/./blue.icl"
        << "C:\\linkicons\\blue.icl";
}

void WinePrefixTest::windowsNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("windows");
    QTest::newRow("letters, blanks and dots") << QByteArray("Program Files.icl") << true;
    QTest::newRow("beyond ASCII") << QByteArray("caf\xC3\xA9.icl") << true;
    // One row for each forbidden character, such as "a:b". The slash has no row, since a Linux
    // file name cannot hold one.
    for (const char c : QByteArray("\\:*?\"<>|"))
        QTest::addRow("holds %c", c) << QByteArray("a") + c + "b" << false;
    // Control characters are refused as well, in the middle of a name or at its end.
    QTest::newRow("a tab") << QByteArray("a\tb") << false;
    QTest::newRow("an escape") << QByteArray("a\x1B") << false;
}

void WinePrefixTest::windowsNames() {
    QFETCH(QByteArray, name);
    QFETCH(bool, windows);
    QCOMPARE(wine::isWindowsName(name.toStdString()), windows);
}

void WinePrefixTest::codePageOfAPrefix_data() {
    QTest::addColumn<QByteArray>("registry"); // "<none>": no system.reg
    QTest::addColumn<int>("codePage");        // 0: none
    QTest::newRow("Western") << registryWithCodePage("1252") << 1252;
    QTest::newRow("Japanese") << registryWithCodePage("932") << 932;
    // If the carriage return were kept as part of the line, neither the key nor the number would
    // be recognised.
    QTest::newRow("CRLF line ends") << registryWithCodePage("1251").replace("\n", "\r\n") << 1251;
    QTest::newRow("no system.reg") << QByteArray("<none>") << 0;
    // The right value name under the wrong key must count as no code page, not as 1251.
    QTest::newRow("no code page key, an ACP in another key")
        << QByteArray("[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Language] 1\n"
                      "\"ACP\"=\"1251\"\n")
        << 0;
    QTest::newRow("not a number") << registryWithCodePage("ANSI") << 0;
    // Only the case of one letter differs, "Codepage" for "CodePage", so the key has to be matched
    // without regard to case.
    QTest::newRow("the key as Wine spells it")
        << registryWithCodePage("1250").replace("Nls\\\\CodePage]", "Nls\\\\Codepage]") << 1250;
    QTest::newRow("the key as Wine spells it, CRLF line ends")
        << registryWithCodePage("1250")
               .replace("Nls\\\\CodePage]", "Nls\\\\Codepage]")
               .replace("\n", "\r\n")
        << 1250;
}

void WinePrefixTest::codePageOfAPrefix() {
    QFETCH(QByteArray, registry);
    QFETCH(int, codePage);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    if (registry != "<none>")
        put(prefix.filePath("system.reg"), registry);
    const auto found = wine::ansiCodePageOf(nameOf(prefix.path()));
    // value_or(0) turns a missing result into the 0 that the rows use for "none".
    QCOMPARE(found.value_or(0), static_cast<unsigned>(codePage));
}

// The drives come from the prefix and the path from the file, so a row can pair a file with a
// prefix it does not lie in, as "outside/blue.icl" with "closed".
void WinePrefixTest::windowsPaths() {
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QFETCH(QString, windowsPath);
    const auto drives = wine::drivesOf(nameOf(at(prefix)));
    const auto path = wine::windowsPathOf(nameOf(at(file)), drives);
    QCOMPARE(path.has_value(), !windowsPath.isEmpty());
    // The resolved root is turned to backslashes before it replaces %1. Rows without %1 are
    // compared as they stand.
    if (path)
        QCOMPARE(QString::fromStdString(path->text()),
                 windowsPath.replace("%1", QString(resolvedRoot()).replace('/', '\\')));
}

void WinePrefixTest::drivesAreListedInLetterOrder() {
    QString letters;
    for (const wine::Drive& drive : wine::drivesOf(nameOf(at("wine"))))
        letters += QChar::fromLatin1(drive.letter);
    // The raw device c:: must not add a second "c", and e:, whose target does not exist, must not
    // appear.
    QCOMPARE(letters, "cdz");
}

void WinePrefixTest::driveBoxOffersTheUserPrefixDrives() {
    qputenv("WINEPREFIX", QFile::encodeName(at("wine")));
    TDirectoryListBox folders;
    TDriveComboBox drives;
    drives.setDirList(&folders);
    drives.show();
    // The variable belongs to the whole process, so it is put back as soon as the box is shown.
    // The box must have read its drives by then.
    qputenv("WINEPREFIX", testsupport::noUserPrefix);
    const QString driveC = resolvedRoot() + "/wine/drive_c";
    const int c = drives.findText("c: " + driveC);
    QVERIFY2(c >= 0, "the c: drive of the prefix is not offered");
    // findText gives -1 for a missing entry, so this checks both that z: is offered and that it
    // comes after c:.
    QVERIFY(drives.findText("z: /") > c);
    QCOMPARE(drives.findText("e: " + at("nowhere")), -1);

    // Choosing it moves the browser to the folder the letter leads to.
    const QString startFolder = QDir::currentPath();
    // The box is set one entry above c: and the last step is made with the Down key. Qt reports a
    // key press as the user's choice, which it does not do for setCurrentIndex alone.
    drives.setFocus();
    drives.setCurrentIndex(c - 1);
    QTest::keyClick(&drives, Qt::Key_Down);
    QCOMPARE(drives.currentIndex(), c);
    QCOMPARE(QString::fromStdString(folders.Directory()), driveC);
    QCOMPARE(QString::fromStdString(sys::workingFolder()), driveC);
    // Choosing the drive changed the working folder of the whole process, so it is put back for
    // the tests that follow.
    QDir::setCurrent(startFolder);
}

void WinePrefixTest::driveBoxOffersThePrefixOfWincmdIni_data() {
    QTest::addColumn<QString>("wincmd");
    QTest::addColumn<QString>("userPrefix");
    QTest::addColumn<QString>("offered"); // the prefix whose drives are offered
    // The two prefixes differ in their drives: "wine" gives c:, d: and z:, "closed" only c:. A box
    // that took the wrong one shows another list.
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
    QTest::newRow("WINCMD.INI through a link from outside the prefix") << "wc-link.ini"
                                                                        << "closed"
                                                                        << "wine";
    // An empty name is handed to setFileManagerIni, and the user's prefix is used as for a file
    // outside a prefix.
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
    // Set before show(), so that the box already knows the file when it is shown.
    drives.setFileManagerIni(wincmd.isEmpty() ? std::string() : nameOf(at(wincmd)));
    drives.show();
    qputenv("WINEPREFIX", testsupport::noUserPrefix);

    QStringList wineDrives;
    // The box may offer other entries too; the Wine drives are told by a colon as second
    // character. "c: /tmp/x/wine/drive_c" gives "c:", which is joined to the entry's root, so the
    // folder it really leads to is compared and not the label's text.
    for (const TDrive& drive : drives.Drives())
        if (drive.label.size() > 2 && drive.label[1] == ':')
            wineDrives << QString::fromStdString(drive.label.substr(0, 2)) + ' ' +
                              QFile::decodeName(drive.root.c_str());
    QStringList expected;
    // The expected list comes from wine::drivesOf itself. This test therefore checks which prefix
    // is chosen and that order is kept; drivesAreListedInLetterOrder checks the listing.
    for (const wine::Drive& drive : wine::drivesOf(nameOf(at(offered))))
        expected << QChar::fromLatin1(drive.letter) + QString(": ") + pathOf(drive.target);
    QCOMPARE(wineDrives, expected);
}

void WinePrefixTest::windowOffersTheDrivesOfItsWincmdIni() {
    // The user's own prefix is another one: only the prefix of WINCMD.INI
    // gives drives the file manager can read.
    qputenv("WINEPREFIX", QFile::encodeName(at("closed")));
    // Must be set before settingsFileName() is called, so that the user's configuration folder is
    // one inside the temporary tree.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
    const std::string settingsFile = settings::settingsFileName();
    settings::createFolderOf(settingsFile);
    // The TIniFile is a temporary that ends with this statement, before the window is made.
    TIniFile(settingsFile)
        .WriteString("main", "wcini_path", nameOf(at("wine/drive_c/wincmd/WINCMD.INI")));
    // Ready before the form, so that a dialog opened while the window comes up finds it in place.
    modals_ = std::make_unique<ModalScript>();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    qputenv("WINEPREFIX", testsupport::noUserPrefix);
    QFile::remove(pathOf(settingsFile));

    TDriveComboBox& drives = *form.DriveComboBox1;
    const QString driveC = resolvedRoot() + "/wine/drive_c";
    int c = -1;
    for (int i = 0; i < drives.count(); ++i)
        if (drives.itemText(i).startsWith("c: "))
            c = i;
    QVERIFY2(c >= 0, "no c: drive is offered");
    // Both prefixes have a c:, so the letter alone proves nothing. The folder in the tool tip
    // shows that it is the one of "wine".
    QCOMPARE(drives.itemData(c, Qt::ToolTipRole).toString(), driveC);
}

// Goes the user's way: settings that name `wincmd`, a new window, the icon folder, then a click
// and a double-click on the file. The prefix variables must be set by the caller beforehand, as
// they are read while the window lives.
void WinePrefixTest::installByDoubleClick(const QString& wincmd, const QString& iconFolder,
                                          const QString& name) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(at("config")));
    const std::string settingsFile = settings::settingsFileName();
    settings::createFolderOf(settingsFile);
    // Settings left by an earlier window would otherwise be mixed with the single key written
    // next.
    QFile::remove(pathOf(settingsFile));
    TIniFile(settingsFile).WriteString("main", "wcini_path", nameOf(wincmd));
    modals_ = std::make_unique<ModalScript>();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.DirectoryListBox1->setDirectory(nameOf(iconFolder)));
    TFileListBox& list = *form.FileListBox1;
    // The row depends on what else is in the folder, so it is looked up by name. A name that is
    // not listed ends the loop at Count(), which the check after it catches.
    int row = 0;
    while (row < list.Count() && QString::fromStdString(list.Item(row)) != name)
        ++row;
    QVERIFY(row < list.Count());
    testsupport::clickThenDoubleClick(list, testsupport::rowCentre(list, row));
    // Waits for the message instead of expecting it at once, and requires exactly one. Success and
    // refusal both end in a message, so callers tell them apart by its text.
    QTRY_COMPARE(modals_->messages().size(), std::size_t(1));
    QFile::remove(pathOf(settingsFile));
}

void WinePrefixTest::doubleClickWritesTheWindowsPath() {
    const QString wincmd = at("wine/drive_c/wincmd/WINCMD.INI");
    installByDoubleClick(wincmd, at("wine/drive_c/Program Files/Icons"), "red.icl");
    QCOMPARE(modals_->messages().at(0).text, "Icon library changed!");
    // The file was empty, so the section line is written too, and both lines end in CRLF.
    QCOMPARE(contentsOf(wincmd),
             QByteArray("[Configuration]\r\nIconLib=C:\\Program Files\\Icons\\red.icl\r\n"));
}

// The folder "outside" is also linked into c: as linkicons, but the file is chosen here by its own
// path, which c: does not lead to. The message must name that path, and WINCMD.INI, which did not
// exist, must not be made.
void WinePrefixTest::fileNoDriveReachesIsRefused() {
    const QString wincmd = at("closed/drive_c/wincmd/WINCMD.INI");
    installByDoubleClick(wincmd, at("outside"), "blue.icl");
    const QString text = modals_->messages().at(0).text;
    QVERIFY2(text.contains(at("outside/blue.icl")) && text.contains("has no drive for it"),
             qPrintable(text));
    QVERIFY(!QFileInfo::exists(wincmd));
}

void WinePrefixTest::wincmdIniOutsideAnyPrefixGetsTheUserPrefixPath_data() {
    QTest::addColumn<QString>("wineprefix"); // empty: none set, so ~/.wine
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("iconLibrary");
    QTest::addColumn<QByteArray>("iconLib"); // "%1": the icon library's path (see below)
    const QByteArray onZ = "Z:%1";
    QTest::newRow("the user's prefix reaches it through z:")
        << "wine" << "outside" << "outside/blue.icl" << onZ;
    QTest::newRow("through c: of the user's prefix")
        << "wine" << "outside" << "wine/drive_c/Program Files/Icons/red.icl"
        << QByteArray("C:\\Program Files\\Icons\\red.icl");
    QTest::newRow("no WINEPREFIX: ~/.wine is the user's prefix")
        << "" << "home" << "outside/blue.icl" << onZ;
    // With WINCMD.INI outside a prefix, an unreachable file is not refused as in
    // fileNoDriveReachesIsRefused: its Linux path is written instead.
    QTest::newRow("no drive of the user's prefix reaches it")
        << "closed" << "outside" << "outside/blue.icl" << QByteArray("%1");
    // This home has a ~/.wine that would reach the file through z:. A WINEPREFIX that is set still
    // decides, even when it leads nowhere.
    QTest::newRow("WINEPREFIX names no prefix")
        << "nowhere" << "home" << "outside/blue.icl" << QByteArray("%1");
    QTest::newRow("no WINEPREFIX, no ~/.wine")
        << "" << "outside" << "outside/blue.icl" << QByteArray("%1");
    // Its bytes would differ between the prefix's code page and the program's.
    QTest::newRow("a name beyond ASCII keeps its path")
        << "wine" << "outside" << QString::fromUtf8("wine/drive_c/Icons/caf\xC3\xA9.icl")
        << QByteArray("%1");
    QTest::newRow("a name Windows cannot hold keeps its path")
        << "wine" << "outside" << "wine/drive_c/Icons/star*.icl" << QByteArray("%1");
}

void WinePrefixTest::wincmdIniOutsideAnyPrefixGetsTheUserPrefixPath() {
    QFETCH(QString, wineprefix);
    QFETCH(QString, home);
    QFETCH(QString, iconLibrary);
    QFETCH(QByteArray, iconLib);
    // HOME and WINEPREFIX are changed for the whole process, so HOME is kept here and both are set
    // back after the window has done its work.
    const QByteArray startHome = qgetenv("HOME");
    // The variable is removed rather than set to an empty text, so that the row really has no
    // WINEPREFIX.
    if (wineprefix.isEmpty())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", QFile::encodeName(at(wineprefix)));
    qputenv("HOME", QFile::encodeName(at(home)));
    const QString wincmd = at("outside/WINCMD.INI");
    const QFileInfo library(at(iconLibrary));
    installByDoubleClick(wincmd, library.path(), library.fileName());
    qputenv("WINEPREFIX", testsupport::noUserPrefix);
    qputenv("HOME", startHome);

    // On z: the folders as Wine reaches them, links resolved; else the path as listed.
    const QByteArray expected =
        iconLib.startsWith("Z:")
            ? QFile::encodeName(library.canonicalFilePath()).replace('/', '\\')
            : QFile::encodeName(library.filePath());
    QCOMPARE(modals_->messages().at(0).text, "Icon library changed!");
    QCOMPARE(contentsOf(wincmd),
             "[Configuration]\r\nIconLib=" + QByteArray(iconLib).replace("%1", expected) + "\r\n");
    // Each row expects a file of exactly two lines, so the next one must start without it.
    QFile::remove(wincmd);
}

void WinePrefixTest::valueIsWhatTheFileManagerReads_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("before"); // WINCMD.INI's first line
    QTest::addColumn<QString>("iconFolder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("iconLib"); // empty: refused, nothing written
    QTest::addColumn<QString>("message");    // what the message says
    const QByteArray section = "[Configuration]\r\n";
    const QString cafe = QString::fromUtf8("caf\xC3\xA9.icl");
    const QString test = QString::fromUtf8("\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.icl");
    QTest::newRow("a Latin letter in the prefix's code page 1252")
        << "wine" << section << "wine/drive_c/Icons" << cafe << QByteArray("C:\\Icons\\caf\xE9.icl")
        << "Icon library changed!";
    // The prefix is the same as in the row before, with code page 1252, but the mark at the start
    // of the file outweighs it: the letter is written as C3 A9 and not as E9.
    QTest::newRow("a file with the UTF-8 mark takes UTF-8")
        << "wine"
        << "\xEF\xBB\xBF" + section << "wine/drive_c/Icons" << cafe
        << QByteArray("C:\\Icons\\caf\xC3\xA9.icl") << "Icon library changed!";
    // Four letters that take eight bytes in UTF-8 become the four bytes D2 E5 F1 F2.
    QTest::newRow("Cyrillic in a prefix whose code page is 1251")
        << "cyrillic" << section << "cyrillic/drive_c/Icons" << test
        << QByteArray("C:\\Icons\\\xD2\xE5\xF1\xF2.icl") << "Icon library changed!";
    QTest::newRow("Cyrillic that code page 1252 cannot hold")
        << "wine" << section << "wine/drive_c/Icons" << test << QByteArray()
        << "its name holds characters that the file manager cannot read";
    QTest::newRow("a Latin letter that code page 1251 cannot hold")
        << "cyrillic" << section << "cyrillic/drive_c/Icons" << cafe << QByteArray()
        << "its name holds characters that the file manager cannot read";
    QTest::newRow("a backslash in a Linux name")
        << "wine" << section << "wine/drive_c/Icons"
        << "back\\slash.icl" << QByteArray() << "Windows names cannot hold";
    QTest::newRow("a star in a Linux name")
        << "wine" << section << "wine/drive_c/Icons"
        << "star*.icl" << QByteArray() << "Windows names cannot hold";
    // mid(13) cuts off "wine/drive_c/", leaving the 247 bytes of the folder: 3 + 247 + 9 = 259.
    QTest::newRow("a Windows path of 259 bytes")
        << "wine" << section << longIconFolder(259) << "long.icl"
        << ("C:\\" + longIconFolder(259).mid(13).replace('/', '\\') + "\\long.icl").toLatin1()
        << "Icon library changed!";
    QTest::newRow("a Windows path of 260 bytes")
        << "wine" << section << longIconFolder(260) << "long.icl" << QByteArray()
        << "too long for the file manager";
}

void WinePrefixTest::valueIsWhatTheFileManagerReads() {
    QFETCH(QString, prefix);
    QFETCH(QByteArray, before);
    QFETCH(QString, iconFolder);
    QFETCH(QString, name);
    QFETCH(QByteArray, iconLib);
    QFETCH(QString, message);
    const QString wincmd = at(prefix + "/drive_c/wincmd/WINCMD.INI");
    // Written anew for each row, since the mark or its absence in the first line is part of the
    // case.
    put(wincmd, before);
    installByDoubleClick(wincmd, at(iconFolder), name);
    const QString text = modals_->messages().at(0).text;
    QVERIFY2(text.contains(message), qPrintable(text));
    // After a refusal the file must be byte for byte what it was. Otherwise one line is added
    // under the section that was already there.
    QCOMPARE(contentsOf(wincmd),
             iconLib.isEmpty() ? before : before + "IconLib=" + iconLib + "\r\n");
    QFile::remove(wincmd);
}

void WinePrefixTest::wincmdIniNameTheCodePageCannotHoldIsRefused() {
    // The file manager opens WINCMD.INI by its Windows name, in the prefix's code page.
    const QString test = QString::fromUtf8("\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82");
    // These folders are never made, so the answer has to come from the path and the prefix's code
    // page alone.
    const std::string inWestern = nameOf(at("wine/drive_c/" + test + "/WINCMD.INI"));
    const std::string refusal = filemanager::wcIniRefusalOf(inWestern);
    QVERIFY2(refusal.starts_with(inWestern + " cannot be chosen: ") &&
                 refusal.find("cannot open") != std::string::npos,
             refusal.c_str());
    // An empty text means the file may be chosen. The same folder name passes here because code
    // page 1251 holds it.
    QCOMPARE(filemanager::wcIniRefusalOf(nameOf(at("cyrillic/drive_c/" + test + "/WINCMD.INI"))),
             std::string());
    // Outside a prefix there is no code page of its own to hold the name against, so it passes
    // too.
    QCOMPARE(filemanager::wcIniRefusalOf(nameOf(at("outside/" + test + "/WINCMD.INI"))),
             std::string());
}

// The .moc file is included after this because the class with Q_OBJECT is declared in this source
// file and not in a header; without it the program would not link.
TOLVANE_TEST_MAIN(WinePrefixTest)
#include "tst_wineprefix.moc"
