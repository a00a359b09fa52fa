#pragma once

#include "models/reference_document.h"
#include "models/zarn_map.h"

#include <functional>

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class AppLocalizations;

// What could go wrong on stage, found before presenting.
enum class PreflightKind {
    linkWithoutScheme,
    linkInvalid,
    linkNotAddress,
    brokenPicture,
    emptyNode,
    smallText,
    documentDamaged,
    documentEncrypted,
    misspelledWords,
};

struct PreflightFinding {
    PreflightKind kind;
    QString nodeId;  // empty for a document's finding
    QString message; // localised, names the problem
    QString documentId = {};
    bool operator==(const PreflightFinding&) const = default;
};

// Whether an attached document can be previewed beside the map.
enum class DocumentState { readable, damaged, encrypted };
using DocumentProbe = std::function<DocumentState(const ReferenceDocument&)>;

namespace PreflightCheck {

// The projector the check imagines, and the smallest text height read from the back of a room.
constexpr QSizeF projector{1920, 1080};
constexpr double minReadablePx = 18;

// Whether a node's picture (base64, as maps store it) decodes within the limits. Given by the caller:
// decoding is the painting layer's.
using PictureCheck = std::function<bool(const QByteArray& base64)>;

// A check of a document's bytes without opening it: Word files through the preview extraction, a
// password-protected Word file by its encrypted container, PDF files by their header and end mark.
DocumentState lightDocumentState(const ReferenceDocument& document);
bool isPdf(const ReferenceDocument& document);

// Findings in the order of the talk route, then the attached documents in their order. Text is
// measured at the zoom the stage walks a node with on that projector, at the stage's text scale.
// `probe` tells whether a document can be previewed (the light check when none is given);
// `misspelled` (optional) gives the misspelled words of a text: a node's text and notes are checked.
using MisspelledWords = std::function<QStringList(const QString& text)>;
QList<PreflightFinding> run(const ZarnMap& map, const AppLocalizations& l10n,
                            const PictureCheck& pictureDecodes, double stageFontScale = 1,
                            const DocumentProbe& probe = {}, const MisspelledWords& misspelled = {});
// The height in pixels of the node's smallest text on the projector.
double smallestTextPx(const ZarnNode& node, double stageFontScale = 1);

} // namespace PreflightCheck
