#pragma once

class OpenedMapImporter;
class QWidget;
class UiContext;

// The first page of the window, the base of the page stack. One seam, so that switching the
// program's first screen is a change here only.
QWidget* createStartPage(UiContext& context, OpenedMapImporter& importer);
