// Where the settings file lies, for executables in made-up places.

#include "SettingsFile.h"
#include "Unprivileged.h"

#include <QTemporaryDir>
#include <QTest>

#include <set>

#include <sys/stat.h>

class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void location_data();
    void location();
    void folderOfTheFallbackIsCreated();
};

void SettingsFileTest::location_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("writableFolders");
    QTest::addColumn<QStringList>("existingFiles");
    QTest::addColumn<QString>("xdgConfigHome"); // empty: unset
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside the executable in a writable folder")
        << "/opt/tolvane/tolvane" << QStringList{"/opt/tolvane/"} << QStringList{} << ""
        << "/opt/tolvane/tolv.ini";
    QTest::newRow("executable in the root folder")
        << "/tolvane" << QStringList{"/"} << QStringList{} << ""
        << "/tolv.ini";
    QTest::newRow("read-only folder that holds a tolv.ini keeps it")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{"/usr/bin/tolv.ini"} << ""
        << "/usr/bin/tolv.ini";
    QTest::newRow("read-only folder without tolv.ini, XDG_CONFIG_HOME set")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{} << "/home/ann/conf"
        << "/home/ann/conf/tolvane/tolv.ini";
    QTest::newRow("read-only folder without tolv.ini, XDG_CONFIG_HOME unset")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{} << ""
        << "/home/ann/.config/tolvane/tolv.ini";
    QTest::newRow("a tolv.ini elsewhere does not count")
        << "/usr/bin/tolvane" << QStringList{} << QStringList{"/usr/tolv.ini"} << ""
        << "/home/ann/.config/tolvane/tolv.ini";
}

void SettingsFileTest::location() {
    QFETCH(QString, executable);
    QFETCH(QStringList, writableFolders);
    QFETCH(QStringList, existingFiles);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);

    settings::Host host;
    host.exists = [&](const std::string& path) {
        return existingFiles.contains(QString::fromStdString(path));
    };
    host.canCreateFilesIn = [&](const std::string& folder) {
        return writableFolders.contains(QString::fromStdString(folder));
    };
    if (!xdgConfigHome.isEmpty())
        host.xdgConfigHome = xdgConfigHome.toStdString();
    host.home = "/home/ann";

    QCOMPARE(QString::fromStdString(settings::settingsFileNameFor(executable.toStdString(), host)),
             expected);
}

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
