#pragma once

#include "services/localized_error.h"

// An outline file that cannot be imported. The message is localised and is what the user sees; `detail`
// holds what the underlying reader reported (in English), when there is anything to add.
class OutlineFormatError : public LocalizedError {
public:
    explicit OutlineFormatError(QString message, QString detail = {})
        : LocalizedError(std::move(message)), m_detail(std::move(detail)) {}

    const QString& detail() const { return m_detail; }
    void raise() const override { throw *this; }
    OutlineFormatError* clone() const override { return new OutlineFormatError(*this); }

private:
    QString m_detail;
};
