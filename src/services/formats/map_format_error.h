#pragma once

#include "services/localized_error.h"

// A map file or backup archive that cannot be read or written as a map; the message is localised.
class MapFormatError : public LocalizedError {
public:
    using LocalizedError::LocalizedError;
    void raise() const override { throw *this; }
    MapFormatError* clone() const override { return new MapFormatError(*this); }
};
