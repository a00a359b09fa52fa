#pragma once

#include "widgets/theme/color_scheme.h"

#include <QPalette>
#include <QString>

// The toolkit's look derived from a colour scheme: a palette for everything the style draws and
// a style sheet for the controls whose shape the palette cannot give (pill buttons, outlined
// fields, menus, tooltips, slim scroll bars).
//
// Buttons can ask for an emphasis with the dynamic property "zarnRole": "filled" (primary),
// "destructive" (error fill: deletes or replaces something), "tonal" (secondary container) or
// "text" (no frame); a plain button is outlined. Being a dialog's default button changes nothing
// in the look, so a destructive choice never looks like the safe one. Every focusable control
// shows a ring when it has the keyboard focus.
namespace AppTheme {

QPalette palette(const ColorScheme& scheme);
// `base` with a screen's roles from the scheme: `window` behind, text on surface, buttons on the
// surface container, the selection in primary.
QPalette screenPalette(QPalette base, const ColorScheme& scheme, const QColor& window);
QString styleSheet(const ColorScheme& scheme);
// The sheet for a window of its own in another scheme than the application's (the presenter's).
// Under the application's sheet a palette stops at the widget it is set on, so such a window
// carries its scheme's sheet, with its texts and lists, itself.
QString screenStyleSheet(const ColorScheme& scheme);
// The surface, title and labels of a dialog; its buttons keep the application's look.
QString dialogStyleSheet(const ColorScheme& scheme);
// The focus ring drawn around filled controls.
QColor focusRing(const ColorScheme& scheme);

// Sets the Fusion style, the palette and the style sheet on the application.
void apply(const ColorScheme& scheme);

} // namespace AppTheme
