#pragma once

#include "utils/preflight_check.h"

// Whether the documents panel can show a document: PDFs are opened by the same engine that shows
// them (a password or a damaged file stops it), other files take the light check. Safe on a worker
// thread.
DocumentState documentPreviewState(const ReferenceDocument& document);
