#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// A write that failed: `path` is the file, `reason` the system's explanation (not localised;
// callers that show it wrap it in their own localised message).
class StorageError : public QException {
public:
    StorageError(QString path, QString reason);
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    StorageError* clone() const override { return new StorageError(*this); }

private:
    QString m_path;
    QString m_reason;
    QByteArray m_what;
};
