#pragma once

#include "models/zarn_map.h"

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
    brokenPicture,
    emptyNode,
    smallText,
    misspelledWords
};

struct PreflightFinding {
    PreflightKind kind;
    QString nodeId;
    QString message; // localised, names the problem
    bool operator==(const PreflightFinding&) const = default;
};

namespace PreflightCheck {

// The projector the check imagines, and the smallest text height read from the back of a room.
constexpr QSizeF projector{1920, 1080};
constexpr double minReadablePx = 18;

// Findings in the order of the talk route. Text is measured at the zoom the stage walks a node
// with on that projector, at the stage's text scale.
// `misspelled` (optional) gives the misspelled words of a text; a node's text and notes are checked.
using MisspelledWords = std::function<QStringList(const QString& text)>;
QList<PreflightFinding> run(const ZarnMap& map, const AppLocalizations& l10n, double stageFontScale = 1,
                            const MisspelledWords& misspelled = {});
// The height in pixels of the node's smallest text on the projector.
double smallestTextPx(const ZarnNode& node, double stageFontScale = 1);

} // namespace PreflightCheck
