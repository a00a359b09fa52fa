#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An outline file that cannot be imported. `message` is localised and is what the user sees; `detail`
// holds what the underlying reader reported (in English), when there is anything to add.
class OutlineFormatError : public std::exception {
public:
    explicit OutlineFormatError(QString message, QString detail = {})
        : m_message(std::move(message)), m_detail(std::move(detail)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
};
