#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// A failure whose message is localised and shown to the user as it stands. Derives from QException
// so it crosses QFuture boundaries unchanged.
class LocalizedError : public QException {
public:
    explicit LocalizedError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    LocalizedError* clone() const override { return new LocalizedError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};
