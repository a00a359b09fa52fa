#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class AppLocalizations;
class QMenu;
class QWidget;
struct ColorScheme;

// What the node commands need to know about the node they act on.
struct NodeMenuFacts {
    bool isRoot = false;
    bool hasParent = false;
    bool hasChildren = false;
    bool hasImage = false;
    bool isCollapsed = false;
};

// One handler per node command. An empty handler means the host listens to no operation for it:
// the entry is shown disabled. Shared by the node menu and the touch action bar.
struct NodeCommandHandlers {
    std::function<void()> edit;
    std::function<void()> notes;
    // A time budget for the branch, kept in the notes; no entry at all without it.
    std::function<void()> timeBudget;
    std::function<void()> link;
    std::function<void()> image;
    std::function<void()> removeImage;
    std::function<void()> addChild;
    std::function<void()> addParent;
    std::function<void()> startHierarchyLink;
    std::function<void()> startReferenceArrow;
    std::function<void()> colors;
    std::function<void()> unlink;
    std::function<void()> deleteOnlyNode;
    std::function<void()> deleteNode;
    std::function<void()> toggleFold;
};

struct CanvasMenuContext {
    bool hasSelection = false;
    std::function<void()> addStandaloneNode;
    std::function<void()> addImageNode;
    std::function<void()> addChildToSelected;
    std::function<void()> addParent;
    bool hasFolds = false;
    std::function<void()> unfoldAll;
};

struct NodeMenuContext {
    NodeMenuFacts node;
    NodeCommandHandlers handlers;
};

// "Color" / "Couleur": the numbered colour name without its number.
QString colorMenuLabel(const AppLocalizations& l10n);

// The menus are built unparented-to-a-layout, styled for the scheme, and delete themselves when
// closed. A chosen entry runs its handler only while `guard` (the view the menu belongs to) still
// exists; a null guard means no such check.
QMenu* buildCanvasMenu(const CanvasMenuContext& context, const AppLocalizations& l10n,
                       const ColorScheme& scheme, QPointer<QObject> guard, QWidget* parent = nullptr);
QMenu* buildNodeMenu(const NodeMenuContext& context, const AppLocalizations& l10n, const ColorScheme& scheme,
                     QPointer<QObject> guard, QWidget* parent = nullptr);
QMenu* buildReferenceEdgeMenu(std::function<void()> deleteEdge, const AppLocalizations& l10n,
                              const ColorScheme& scheme, QPointer<QObject> guard, QWidget* parent = nullptr);
// The overflow menu of the touch action bar (text only).
QMenu* buildTouchOverflowMenu(const NodeMenuContext& context, const AppLocalizations& l10n,
                              const ColorScheme& scheme, QPointer<QObject> guard, QWidget* parent = nullptr);

// Menu look shared by all canvas menus: 48-high entries, 16-high dividers, scheme colours.
void styleCanvasMenu(QMenu* menu, const ColorScheme& scheme);

// Opens a built menu at a screen position without blocking.
void popUpMenu(QMenu* menu, QPoint screenPosition);
