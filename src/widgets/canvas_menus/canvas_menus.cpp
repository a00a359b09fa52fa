#include "widgets/canvas_menus/canvas_menus.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace {

QMenu* newMenu(const ColorScheme& scheme, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    styleCanvasMenu(menu, scheme);
    return menu;
}

// Adds one entry. `handler` empty or `enabled` false: shown but not choosable.
QAction* addEntry(QMenu* menu, const QString& text, std::optional<Glyph> icon, const ColorScheme& scheme,
                  const std::function<void()>& handler, bool enabled, const QPointer<QObject>& guard) {
    QAction* action =
        icon ? menu->addAction(glyphIcon(*icon, scheme.onSurfaceVariant), text) : menu->addAction(text);
    action->setEnabled(enabled && bool(handler));
    if (action->isEnabled()) {
        const bool guarded = !guard.isNull();
        QObject::connect(action, &QAction::triggered, menu, [handler, guard, guarded] {
            // The view may have gone while the menu was open (a rebuild, an undo elsewhere).
            if (guarded && guard.isNull())
                return;
            handler();
        });
    }
    return action;
}

} // namespace

QString colorMenuLabel(const AppLocalizations& l10n) {
    static const QRegularExpression trailingOne(QStringLiteral("\\s*1\\s*$"));
    return l10n.menuColorNumbered(QStringLiteral("1")).remove(trailingOne);
}

void styleCanvasMenu(QMenu* menu, const ColorScheme& scheme) {
    QColor disabled = scheme.onSurface;
    disabled.setAlphaF(0.38);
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
    menu->popup(screenPosition);
}

QMenu* buildCanvasMenu(const CanvasMenuContext& context, const AppLocalizations& l10n,
                       const ColorScheme& scheme, QPointer<QObject> guard, QWidget* parent) {
    QMenu* menu = newMenu(scheme, parent);
    addEntry(menu, l10n.menuAddStandaloneNode(), Glyph::addBox, scheme, context.addStandaloneNode, true,
             guard);
    addEntry(menu, l10n.menuAddImageNode(), Glyph::addPhoto, scheme, context.addImageNode, true, guard);
    addEntry(menu, l10n.addChild(), Glyph::addChild, scheme, context.addChildToSelected, context.hasSelection,
             guard);
    addEntry(menu, l10n.menuAddParent(), Glyph::moveDown, scheme, context.addParent, context.hasSelection,
             guard);
    addEntry(menu, l10n.canvasUnfoldAll(), Glyph::unfold, scheme, context.unfoldAll, context.hasFolds, guard);
    return menu;
}

QMenu* buildNodeMenu(const NodeMenuContext& context, const AppLocalizations& l10n, const ColorScheme& scheme,
                     QPointer<QObject> guard, QWidget* parent) {
    const NodeMenuFacts& node = context.node;
    const NodeCommandHandlers& h = context.handlers;
    QMenu* menu = newMenu(scheme, parent);
    addEntry(menu, l10n.editNode(), Glyph::pencilFine, scheme, h.edit, true, guard);
    addEntry(menu, l10n.menuNotes(), Glyph::notes, scheme, h.notes, true, guard);
    if (h.timeBudget)
        addEntry(menu, l10n.stageTimeBudget(), Glyph::timer, scheme, h.timeBudget, true, guard);
    addEntry(menu, l10n.menuNodeLink(), Glyph::openInNewFine, scheme, h.link, true, guard);
    addEntry(menu, node.hasImage ? l10n.menuReplaceImage() : l10n.menuAddImage(), Glyph::photo, scheme,
             h.image, true, guard);
    if (node.hasImage)
        addEntry(menu, l10n.menuRemoveImage(), Glyph::hidePhoto, scheme, h.removeImage, true, guard);
    addEntry(menu, l10n.addChild(), Glyph::addChild, scheme, h.addChild, true, guard);
    addEntry(menu, l10n.menuAddParent(), Glyph::moveDown, scheme, h.addParent, true, guard);
    addEntry(menu, l10n.menuLinkAnotherNode(), Glyph::link, scheme, h.startHierarchyLink, true, guard);
    addEntry(menu, l10n.menuCreateArrow(), Glyph::arrowOutward, scheme, h.startReferenceArrow, true, guard);
    addEntry(menu, colorMenuLabel(l10n), Glyph::palette, scheme, h.colors, true, guard);
    addEntry(menu, l10n.menuUnlinkFromParent(), Glyph::linkOff, scheme, h.unlink,
             !node.isRoot && node.hasParent, guard);
    if (node.hasChildren)
        addEntry(menu, node.isCollapsed ? l10n.canvasUnfoldBranch() : l10n.canvasFoldBranch(),
                 node.isCollapsed ? Glyph::unfold : Glyph::fold, scheme, h.toggleFold, true, guard);
    menu->addSeparator();
    if (node.hasChildren)
        addEntry(menu, l10n.menuDeleteOnlyNode(), Glyph::split, scheme, h.deleteOnlyNode, !node.isRoot,
                 guard);
    addEntry(menu, l10n.deleteAction(), Glyph::bin, scheme, h.deleteNode, !node.isRoot, guard);
    return menu;
}

QMenu* buildReferenceEdgeMenu(std::function<void()> deleteEdge, const AppLocalizations& l10n,
                              const ColorScheme& scheme, QPointer<QObject> guard, QWidget* parent) {
    QMenu* menu = newMenu(scheme, parent);
    addEntry(menu, l10n.deleteAction(), Glyph::bin, scheme, deleteEdge, true, guard);
    return menu;
}

QMenu* buildTouchOverflowMenu(const NodeMenuContext& context, const AppLocalizations& l10n,
                              const ColorScheme& scheme, QPointer<QObject> guard, QWidget* parent) {
    const NodeMenuFacts& node = context.node;
    const NodeCommandHandlers& h = context.handlers;
    QMenu* menu = newMenu(scheme, parent);
    if (h.timeBudget)
        addEntry(menu, l10n.stageTimeBudget(), std::nullopt, scheme, h.timeBudget, true, guard);
    addEntry(menu, colorMenuLabel(l10n), std::nullopt, scheme, h.colors, true, guard);
    if (node.hasImage)
        addEntry(menu, l10n.menuRemoveImage(), std::nullopt, scheme, h.removeImage, true, guard);
    addEntry(menu, l10n.menuUnlinkFromParent(), std::nullopt, scheme, h.unlink,
             !node.isRoot && node.hasParent, guard);
    if (node.hasChildren)
        addEntry(menu, node.isCollapsed ? l10n.canvasUnfoldBranch() : l10n.canvasFoldBranch(), std::nullopt,
                 scheme, h.toggleFold, true, guard);
    menu->addSeparator();
    if (node.hasChildren)
        addEntry(menu, l10n.menuDeleteOnlyNode(), std::nullopt, scheme, h.deleteOnlyNode, !node.isRoot,
                 guard);
    addEntry(menu, l10n.deleteAction(), std::nullopt, scheme, h.deleteNode, !node.isRoot, guard);
    return menu;
}
