#pragma once

#include "services/localized_error.h"

// A print or export that failed; the message is localised and meant for the user.
class ExportError : public LocalizedError {
public:
    using LocalizedError::LocalizedError;
    void raise() const override { throw *this; }
    ExportError* clone() const override { return new ExportError(*this); }
};
