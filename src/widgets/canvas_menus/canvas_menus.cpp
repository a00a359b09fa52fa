/*
 * Builds the canvas's popup menus from the shared CanvasCommands set. Each builder creates a fresh
 * styled QMenu that deletes itself when closed, and adds only the commands that are visible right
 * now. The canvas, node and arrow menus hold the command actions themselves. The touch overflow
 * menu holds text-only copies that forward triggers to the commands. styleCanvasMenu gives every
 * menu the scheme's colours and 48-high entries.
 */
#include "widgets/canvas_menus/canvas_menus.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas_menus/canvas_commands.h"
#include "widgets/theme/color_scheme.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace {

QMenu* newMenu(const ColorScheme& scheme, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Because the menu deletes itself on close, a caller that keeps a QPointer to it sees that
    // pointer become null once the menu closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    styleCanvasMenu(menu, scheme);
    return menu;
}

// Adds a command when it is offered.
void addOffered(QMenu* menu, QAction* command) {
    if (command->isVisible())
        menu->addAction(command);
}

// The touch bar's overflow shows no icons: a text entry that follows the command's state.
void addTextEntry(QMenu* menu, QAction* command) {
    if (!command->isVisible())
        return;
    // The entry copies the command's text and enabled state once, when the menu is built. Later
    // changes to the command do not reach the entry.
    QAction* entry = menu->addAction(command->text());
    entry->setEnabled(command->isEnabled());
    // Tied to the command: gone with the canvas, it does nothing.
    QObject::connect(entry, &QAction::triggered, command, &QAction::trigger);
}

} // namespace

QString colorMenuLabel(const AppLocalizations& l10n) {
    // Built once and reused on every call. It strips a trailing "1" and any whitespace around it,
    // so "Color 1" becomes "Color".
    static const QRegularExpression trailingOne(QStringLiteral("\\s*1\\s*$"));
    return l10n.menuColorNumbered(QStringLiteral("1")).remove(trailingOne);
}

void styleCanvasMenu(QMenu* menu, const ColorScheme& scheme) {
    QColor disabled = scheme.onSurface;
    // Disabled text is onSurface at 38% opacity. It is written as HexArgb so the stylesheet keeps
    // the alpha.
    disabled.setAlphaF(0.38);
    // %3 (outlineVariant) is used for both the border and the separator line.
    menu->setStyleSheet(
        QStringLiteral(
            "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 8px 0; }"
            "QMenu::item { min-height: 48px; max-height: 48px; padding: 0 24px 0 12px; }"
            "QMenu::item:selected { background: %4; }"
            "QMenu::item:disabled { color: %5; }"
            "QMenu::icon { padding-left: 12px; }"
            "QMenu::separator { height: 1px; background: %3; margin: 7px 0; }")
            .arg(scheme.surfaceContainer.name(), scheme.onSurface.name(), scheme.outlineVariant.name(),
                 scheme.surfaceContainerHighest.name(), disabled.name(QColor::HexArgb)));
}

void popUpMenu(QMenu* menu, QPoint screenPosition) {
    // popup returns at once; unlike exec, it does not block the caller.
    menu->popup(screenPosition);
}

QMenu* buildCanvasMenu(const CanvasCommands& c, const ColorScheme& scheme, QWidget* parent) {
    QMenu* menu = newMenu(scheme, parent);
    // Entries appear in this fixed order, and hidden commands are skipped.
    for (QAction* command : {c.addStandaloneNode, c.addImageNode, c.addChildHere, c.addParent, c.unfoldAll})
        addOffered(menu, command);
    return menu;
}

QMenu* buildNodeMenu(const CanvasCommands& c, const ColorScheme& scheme, QWidget* parent) {
    QMenu* menu = newMenu(scheme, parent);
    for (QAction* command :
         {c.edit, c.notes, c.timeBudget, c.link, c.image, c.removeImage, c.addChild, c.addParent,
          c.startHierarchyLink, c.startReferenceArrow, c.colors, c.unlink, c.toggleFold})
        addOffered(menu, command);
    // The separator is always added, whether or not either delete entry is visible.
    menu->addSeparator();
    addOffered(menu, c.deleteOnlyNode);
    addOffered(menu, c.deleteNode);
    return menu;
}

QMenu* buildReferenceEdgeMenu(const CanvasCommands& c, const ColorScheme& scheme, QWidget* parent) {
    QMenu* menu = newMenu(scheme, parent);
    // The arrow menu holds only the delete-arrow command, and only when it is visible.
    addOffered(menu, c.deleteArrow);
    return menu;
}

QMenu* buildTouchOverflowMenu(const CanvasCommands& c, const ColorScheme& scheme, QWidget* parent) {
    QMenu* menu = newMenu(scheme, parent);
    // Overflow entries follow the same order as the node menu, with the delete entries placed
    // after the separator.
    for (QAction* command : {c.timeBudget, c.colors, c.removeImage, c.unlink, c.toggleFold})
        addTextEntry(menu, command);
    menu->addSeparator();
    addTextEntry(menu, c.deleteOnlyNode);
    addTextEntry(menu, c.deleteNode);
    return menu;
}
