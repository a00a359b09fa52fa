#pragma once

#include "widgets/editor/editor_icons.h"

#include <QList>
#include <QString>

class AppLocalizations;

// The print and export choices, in menu order.
enum class EditorPrintAction { print, pdf, png, svg, script };

inline QList<EditorPrintAction> allPrintActions() {
    return {EditorPrintAction::print, EditorPrintAction::pdf, EditorPrintAction::png, EditorPrintAction::svg,
            EditorPrintAction::script};
}
QString printActionLabel(EditorPrintAction action, const AppLocalizations& l10n);
EditorIcon printActionIcon(EditorPrintAction action);
