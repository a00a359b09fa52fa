#pragma once

#include <QPoint>
#include <QString>

class AppLocalizations;
class CanvasCommands;
class QMenu;
class QWidget;
struct ColorScheme;

// "Color" / "Couleur": the numbered colour name without its number.
QString colorMenuLabel(const AppLocalizations& l10n);

// The menus show the commands as they are aimed now: built per popup from the one set of commands,
// styled for the scheme, unparented to a layout, and deleted once closed. An entry that is not offered
// (hidden) is left out.
QMenu* buildCanvasMenu(const CanvasCommands& commands, const ColorScheme& scheme, QWidget* parent = nullptr);
QMenu* buildNodeMenu(const CanvasCommands& commands, const ColorScheme& scheme, QWidget* parent = nullptr);
QMenu* buildReferenceEdgeMenu(const CanvasCommands& commands, const ColorScheme& scheme,
                              QWidget* parent = nullptr);
// The overflow menu of the touch action bar: text only, each entry triggering its command.
QMenu* buildTouchOverflowMenu(const CanvasCommands& commands, const ColorScheme& scheme,
                              QWidget* parent = nullptr);

// Menu look shared by all canvas menus: 48-high entries, 16-high dividers, scheme colours.
void styleCanvasMenu(QMenu* menu, const ColorScheme& scheme);

// Opens a built menu at a screen position without blocking.
void popUpMenu(QMenu* menu, QPoint screenPosition);
