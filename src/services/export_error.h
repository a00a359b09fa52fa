#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A print or export that failed; the message is localised and meant for the user.
class ExportError : public std::exception {
public:
    explicit ExportError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
