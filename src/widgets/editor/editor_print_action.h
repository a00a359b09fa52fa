#pragma once

#include "widgets/icons/icon_set.h"

#include <QList>
#include <QString>

class AppLocalizations;

// The print and export choices, in menu order.
// The last four write the map for other editors and the speaker's script.
enum class EditorPrintAction { print, pdf, png, svg, opml, markdown, freeMind, script };

inline QList<EditorPrintAction> allPrintActions() {
    return {EditorPrintAction::print,    EditorPrintAction::pdf,   EditorPrintAction::png,
            EditorPrintAction::svg,      EditorPrintAction::opml,  EditorPrintAction::markdown,
            EditorPrintAction::freeMind, EditorPrintAction::script};
}
QString printActionLabel(EditorPrintAction action, const AppLocalizations& l10n);
Glyph printActionIcon(EditorPrintAction action);
