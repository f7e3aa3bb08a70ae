#pragma once

// Files for a test to make, fill and read back. A path comes as a QString, or
// as a std::string of the bytes the system takes, which need not be UTF-8.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// The bytes that name `path` to the system (what the engine and the controls take).
inline std::string nameOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The path that the bytes `name` stand for: nameOf() the other way round.
inline QString pathOf(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// A file's bytes, or a marker where it cannot be read, so that a missing
// file never passes for an empty one.
inline QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline std::string contentsOf(const std::string& name) {
    return contentsOf(pathOf(name)).toStdString();
}

// Makes `bytes` the whole of a file, creating it where missing.
inline void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline void put(const std::string& name, const std::string& bytes) {
    put(pathOf(name), QByteArray::fromStdString(bytes));
}

// The names in a folder, hidden ones, FIFOs and sockets too, in name order
// with letter case counting.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An empty file, and every folder above it that is missing.
inline void touch(const QString& path) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A symbolic link holding `target` as written: a relative target is resolved
// from the link's own folder.
inline void link(const QString& target, const QString& name) {
    QCOMPARE(::symlink(nameOf(target).c_str(), nameOf(name).c_str()), 0);
}

// An empty file, a folder and a link named by their bytes, which need not be
// UTF-8, in a folder that exists. Each says whether it worked, for the test to
// check.
inline bool makeFile(const std::string& name) {
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

inline bool makeFolder(const std::string& name) {
    return ::mkdir(name.c_str(), 0755) == 0;
}

inline bool makeLink(const std::string& target, const std::string& name) {
    return ::symlink(target.c_str(), name.c_str()) == 0;
}

} // namespace testsupport
