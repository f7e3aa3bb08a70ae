// Where the settings file lies, for portable and installed copies in made-up places.

#include "SettingsFile.h"
#include "Unprivileged.h"

#include <QTemporaryDir>
#include <QTest>

#include <set>

#include <sys/stat.h>

// Checks the choice of settings file against made-up machines, then the creation of its folder on
// a real disk. Each row of the table names an executable and what exists around it; location()
// turns the row into a settings::Host whose callbacks answer from those lists, and compares the
// path that comes back. The rows fix an order: a desktop entry in the executable's prefix sends
// the settings to the user's configuration folder, otherwise a writable folder or an existing
// tolv.ini keeps them beside the executable, and the configuration folder is the last resort.
class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void location_data();
    void location();
    void folderOfTheFallbackIsCreated();
};

void SettingsFileTest::location_data() {
    QTest::addColumn<QString>("executable");
    // Entries end in a slash, because location() compares whole strings: "/opt/tolvane" would not
    // match "/opt/tolvane/".
    QTest::addColumn<QStringList>("writableFolders");
    QTest::addColumn<QStringList>("existingFiles");
    QTest::addColumn<QString>("xdgConfigHome"); // empty: unset
    QTest::addColumn<QString>("expected");

    // A portable copy: no desktop entry in its installation prefix.
    QTest::newRow("beside the executable in a writable folder")
        << "/opt/tolvane/tolvane" << QStringList{"/opt/tolvane/"} << QStringList{} << ""
        << "/opt/tolvane/tolv.ini";
    // The folder is "/" itself, so the name must join to "/tolv.ini" without a second slash.
    QTest::newRow("executable in the root folder")
        << "/tolvane" << QStringList{"/"} << QStringList{} << ""
        << "/tolv.ini";
    // No folder is writable here; the existing file alone decides, so a copy keeps reading
    // settings it cannot change.
    QTest::newRow("read-only folder that holds a tolv.ini keeps it")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{"/usr/bin/tolv.ini"} << ""
        << "/usr/bin/tolv.ini";
    // The variable replaces "/home/ann/.config" only; the "tolvane" subfolder is added in both
    // cases.
    QTest::newRow("read-only folder without tolv.ini, XDG_CONFIG_HOME set")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{} << "/home/ann/conf"
        << "/home/ann/conf/tolvane/tolv.ini";
    QTest::newRow("read-only folder without tolv.ini, XDG_CONFIG_HOME unset")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{} << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    // The file is one folder above the executable, in the prefix and not in bin.
    QTest::newRow("a tolv.ini elsewhere does not count")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{"/usr/tolv.ini"} << ""
        << "/home/ann/.config/tolvane/tolv.ini";

    // An installed copy: its prefix holds its desktop entry.
    QTest::newRow("installed, folder read-only")
        << "/usr/bin/tolvane" << QStringList{}
        << QStringList{"/usr/share/applications/tolvane.desktop"} << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    // A writable folder would be enough for a portable copy, as in the first row; the desktop
    // entry is weighed before it.
    QTest::newRow("installed, folder writable (run by root)")
        << "/usr/local/bin/tolvane" << QStringList{"/usr/local/bin/"}
        << QStringList{"/usr/local/share/applications/tolvane.desktop"} << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    // Both reasons to stay beside the executable hold at once, and the entry still outweighs them.
    QTest::newRow("installed, a tolv.ini beside it is not read")
        << "/usr/local/bin/tolvane" << QStringList{"/usr/local/bin/"}
        << QStringList{"/usr/local/share/applications/tolvane.desktop", "/usr/local/bin/tolv.ini"}
        << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    QTest::newRow("installed, XDG_CONFIG_HOME set")
        << "/usr/bin/tolvane" << QStringList{}
        << QStringList{"/usr/share/applications/tolvane.desktop"} << "/home/ann/conf"
        << "/home/ann/conf/tolvane/tolv.ini";
    // The prefix of "/bin/tolvane" is "/", so the entry must be looked up as "/share/...", since
    // "//share/..." would not match the list.
    QTest::newRow("installed with the prefix in the root folder")
        << "/bin/tolvane" << QStringList{"/bin/"}
        << QStringList{"/share/applications/tolvane.desktop"} << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    // The root folder has no parent, so it serves as its own prefix. Without the entry the same
    // executable gets "/tolv.ini", as in the second row.
    QTest::newRow("installed, executable in the root folder")
        << "/tolvane" << QStringList{"/"} << QStringList{"/share/applications/tolvane.desktop"}
        << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    QTest::newRow("installed in a deep prefix")
        << "/home/ann/.local/bin/tolvane" << QStringList{"/home/ann/.local/bin/"}
        << QStringList{"/home/ann/.local/share/applications/tolvane.desktop"} << ""
        << "/home/ann/.config/tolvane/tolv.ini";

    // Only the desktop entry in the executable's own prefix makes a copy installed.
    QTest::newRow("portable, a desktop entry beside the executable does not count")
        << "/opt/tolvane/bin/tolvane" << QStringList{"/opt/tolvane/bin/"}
        << QStringList{"/opt/tolvane/bin/share/applications/tolvane.desktop"} << ""
        << "/opt/tolvane/bin/tolv.ini";
    // The executable's prefix is "/opt/tolvane"; an entry under the home folder belongs to the
    // prefix "/home/ann/.local".
    QTest::newRow("portable, the user's own desktop entry does not count")
        << "/opt/tolvane/bin/tolvane" << QStringList{"/opt/tolvane/bin/"}
        << QStringList{"/home/ann/.local/share/applications/tolvane.desktop"} << ""
        << "/opt/tolvane/bin/tolv.ini";
    // The folder is the right one, so the file name has to be compared too.
    QTest::newRow("portable, another program's desktop entry does not count")
        << "/opt/tolvane/bin/tolvane" << QStringList{"/opt/tolvane/bin/"}
        << QStringList{"/opt/tolvane/share/applications/other.desktop"} << ""
        << "/opt/tolvane/bin/tolv.ini";
}

void SettingsFileTest::location() {
    QFETCH(QString, executable);
    QFETCH(QStringList, writableFolders);
    QFETCH(QStringList, existingFiles);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);

    settings::Host host;
    // The callbacks hold references to the row's lists, so this host must not outlive the
    // function.
    host.exists = [&](const std::string& path) {
        return existingFiles.contains(QString::fromStdString(path));
    };
    host.canCreateFilesIn = [&](const std::string& folder) {
        return writableFolders.contains(QString::fromStdString(folder));
    };
    // An empty column leaves the field as Host starts out, which stands for a variable that is not
    // set.
    if (!xdgConfigHome.isEmpty())
        host.xdgConfigHome = xdgConfigHome.toStdString();
    host.home = "/home/ann";

    QCOMPARE(QString::fromStdString(settings::settingsFileNameFor(executable.toStdString(), host)),
             expected);
}

// Neither "a" nor "a/tolvane" exists beforehand, so createFolderOf must make every missing level.
// It is given the file's name and has to leave off the last part itself.
void SettingsFileTest::folderOfTheFallbackIsCreated() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const std::string settings = config.path().toStdString() + "/a/tolvane/tolv.ini";
    settings::createFolderOf(settings);
    struct stat info {};
    QCOMPARE(::stat((config.path().toStdString() + "/a/tolvane").c_str(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(::stat(settings.c_str(), &info), -1); // the file itself comes with the first write
}

TOLVANE_CORE_TEST_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
