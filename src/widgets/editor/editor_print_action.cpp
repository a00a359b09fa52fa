/*
 * Maps each print or export choice to its localized menu text and to the glyph drawn beside it.
 * The toolbar calls both functions for every entry of allPrintActions when it fills a print menu
 * or the overflow menu.
 */
#include "widgets/editor/editor_print_action.h"

#include "l10n/app_localizations.h"

QString printActionLabel(EditorPrintAction action, const AppLocalizations& l10n) {
    switch (action) {
    case EditorPrintAction::print:
        return l10n.editorPrintMindMap();
    case EditorPrintAction::pdf:
        return l10n.editorExportPdf();
    case EditorPrintAction::png:
        return l10n.editorExportPng();
    case EditorPrintAction::svg:
        return l10n.editorExportSvg();
    case EditorPrintAction::opml:
        return l10n.editorExportOpml();
    case EditorPrintAction::markdown:
        return l10n.editorExportMarkdown();
    case EditorPrintAction::freeMind:
        return l10n.editorExportFreeMind();
    case EditorPrintAction::script:
        return l10n.writingSpeakerScript();
    }
    // Reached only when action holds a value outside the listed enumerators, which then gets an
    // empty label.
    return {};
}

Glyph printActionIcon(EditorPrintAction action) {
    switch (action) {
    case EditorPrintAction::print:
        return Glyph::printer;
    case EditorPrintAction::pdf:
        return Glyph::pdfDocument;
    case EditorPrintAction::png:
        return Glyph::picture;
    case EditorPrintAction::svg:
        return Glyph::polyline;
    case EditorPrintAction::opml:
    // OPML and FreeMind share the tree glyph, and markdown and script share the text glyph, so
    // these two pairs of rows differ only by their labels.
    case EditorPrintAction::freeMind:
        return Glyph::tree;
    case EditorPrintAction::markdown:
    case EditorPrintAction::script:
        return Glyph::textDocument;
    }
    return Glyph::printer;
}
