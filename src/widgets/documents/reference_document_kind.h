#pragma once

#include "models/reference_document.h"
#include "widgets/icons/icon_set.h"

// A PDF by its type or by its name's extension (either is enough).
bool isPdfDocument(const ReferenceDocument& document);
// The icon that stands for the document's kind: PDF, Word text, or a plain file.
Glyph documentIcon(const ReferenceDocument& document);
