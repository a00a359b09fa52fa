#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Real files from other programs, in ../shared/corpus when present; tests skip what is missing.

inline QString corpusPath(const QString& relative) {
    return QStringLiteral(ZARNMAP_CORPUS_DIR "/") + relative;
}

// The file's bytes, empty when it is not there.
inline QByteArray corpusFile(const QString& relative) {
    QFile file(corpusPath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
