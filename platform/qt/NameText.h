#pragma once

// File names are bytes; windows show text. These two are the only crossings,
// so that a name that is not valid UTF-8 is decoded only to be shown and
// typed text is encoded the way the file system expects.

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>

// In the locale's encoding; where the bytes are not valid in it (a Latin-1
// name copied from an old disk onto a UTF-8 system), read one character per
// byte, so that "café" shows as such instead of as replacement characters.
// Only the text shown changes: the bytes are what the controls hand on.
inline QString displayName(const std::string& name) {
    const QByteArray bytes = QByteArray::fromStdString(name);
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

inline std::string fileSystemName(const QString& text) {
    return QFile::encodeName(text).toStdString();
}
