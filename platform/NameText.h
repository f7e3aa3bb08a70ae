#pragma once

// File names are bytes; windows show text. These two are the only crossings,
// so that a name that is not valid UTF-8 is decoded only to be shown and
// typed text is encoded the way the file system expects.

#include <QFile>
#include <QString>

#include <string>

inline QString displayName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

inline std::string fileSystemName(const QString& text) {
    return QFile::encodeName(text).toStdString();
}
