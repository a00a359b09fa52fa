#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Real files from other programs, in ../shared/corpus when present, or where ZARNMAP_CORPUS says (a
// worktree that does not sit beside it); tests skip what is missing.

inline QString corpusPath(const QString& relative) {
    return qEnvironmentVariable("ZARNMAP_CORPUS", QStringLiteral(ZARNMAP_CORPUS_DIR)) + u'/' + relative;
}

// The file's bytes, empty when it is not there.
inline QByteArray corpusFile(const QString& relative) {
    QFile file(corpusPath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
