/*
 * Builds and runs the map editor screen. A stacked widget switches between the editor page, with
 * the toolbar above a body that holds the canvas and side panels, and a not-found page shown while
 * the controller has no selected map. The action set carries the commands; the screen connects the
 * ones that need its dialogs, the canvas or focus, and it owns the find bar and clipboard helpers.
 * Each controller change runs refresh, which updates the title, toolbar, shown panels and canvas
 * inputs. Keys reach handleKey from keyPressEvent, and Tab also arrives through event and the
 * canvas filter, before focus can move.
 */
#include "screens/editor_screen.h"

#include "l10n/app_localizations.h"
#include "screens/editor_body.h"
#include "screens/editor_clipboard.h"
#include "screens/editor_find.h"
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "utils/keyboard_shortcuts.h"
#include "utils/map_navigation.h"
#include "utils/node_layout.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/documents/reference_documents_panel.h"
#include "widgets/editor/editor_actions.h"
#include "widgets/editor/editor_toolbar.h"
#include "widgets/editor/preflight_dialog.h"
#include "widgets/icons/icon_set.h"
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/inline_editor/node_text_field.h"
#include "widgets/outline/outline_panel.h"
#include "widgets/page_stack.h"
#include "widgets/theme/app_theme.h"
#include "widgets/ui_context.h"
#include "widgets/zoom_level_button.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Each zoom key multiplies the scale by 1.25, and zooming out divides by it, so one press of each
// cancels out.
constexpr double kKeyZoomStep = 1.25;
} // namespace

EditorScreen::EditorScreen(UiContext& context, Options options, QWidget* parent)
    : QWidget(parent), m_context(context), m_options(options) {
    // Strong focus lets the screen itself hold the keyboard, which its shortcuts need.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    m_actions = new EditorActions(m_context.controller(), this);

    // The pages are built before the stack adds them. Find needs the finished canvas, and the look
    // is applied last because it also runs refresh.
    buildEditorPage();
    buildNotFoundPage();
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_editor);
    m_pages->addWidget(m_notFound);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connectActions();
    connectCanvas();
    connectToolbar();
    connectPanels();
    m_find = new EditorFind(
        m_context, *m_canvas, [this] { takeKeyboardFocus(); }, this);
    m_clipboard = std::make_unique<EditorClipboard>(m_context);
    connectFindAndClipboard();

    // The keyboard's place on the screen sits right after "Home": one Shift+Tab reaches it (Tab
    // itself adds a child while a node is selected).
    QWidget::setTabOrder(m_toolbar->homeButton(), this);

    connect(&m_context.controller(), &ZarnMapController::changed, this, &EditorScreen::refresh);
    connect(&m_context, &UiContext::languageChanged, this, &EditorScreen::applyLook);
    connect(&m_context, &UiContext::schemeChanged, this, &EditorScreen::applyLook);
    applyLook();
}

void EditorScreen::buildEditorPage() {
    m_toolbar = new EditorToolbar;
    m_canvas = new MindMapCanvas;
    m_outline = new OutlinePanel;
    m_documents = new ReferenceDocumentsPanel;
    m_body = new EditorBody(m_canvas, m_documents, m_outline);
    // The filter sends Tab pressed on the canvas to handleKey before the canvas can move focus.
    m_canvas->installEventFilter(this);
    // Pictures are picked through the window's dialogs; what goes wrong shows at the bottom.
    m_canvas->menus()->setFileDialogs(&m_context.fileDialogs());
    m_canvas->menus()->setMessageSink([this](const QString& text) { m_context.showMessage(text); });
    // A fresh inline editor is made for each request and styled with the node layout's text style
    // and the scheme current at that moment.
    m_canvas->setInlineEditorFactory([this](QWidget* parent) -> CanvasInlineEditor* {
        auto* editor = new InlineNodeEditor(parent);
        editor->setLook(NodeLayout::layoutTextStyle(), m_context.scheme());
        editor->textField()->setAccessibleName(m_context.l10n().editorNodeText());
        return editor;
    });

    m_editor = new QWidget;
    auto* editorLayout = new QVBoxLayout(m_editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(m_toolbar);
    editorLayout->addWidget(m_body, 1);
}

// The page shown when the selected map is gone.
void EditorScreen::buildNotFoundPage() {
    m_notFound = new QWidget;
    // The back button sits at the top left. Stretches above and below centre the icon, title and
    // hint, and the hint wraps within 420.
    m_notFoundBack = new QToolButton(m_notFound);
    m_notFoundBack->setAutoRaise(true);
    m_notFoundBack->setIconSize(QSize(22, 22));
    m_notFoundBack->setFixedSize(40, 40);
    m_notFoundIcon = new QLabel(m_notFound);
    m_notFoundIcon->setAlignment(Qt::AlignCenter);
    m_notFoundTitle = new QLabel(m_notFound);
    m_notFoundTitle->setAlignment(Qt::AlignCenter);
    QFont headline = m_notFoundTitle->font();
    headline.setPixelSize(24);
    headline.setBold(true);
    m_notFoundTitle->setFont(headline);
    m_notFoundText = new QLabel(m_notFound);
    m_notFoundText->setAlignment(Qt::AlignCenter);
    m_notFoundText->setWordWrap(true);
    auto* block = new QWidget(m_notFound);
    block->setMaximumWidth(420);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(32, 32, 32, 32);
    blockLayout->setSpacing(0);
    blockLayout->addWidget(m_notFoundIcon);
    blockLayout->addSpacing(18);
    blockLayout->addWidget(m_notFoundTitle);
    blockLayout->addSpacing(8);
    blockLayout->addWidget(m_notFoundText);
    auto* notFoundLayout = new QVBoxLayout(m_notFound);
    notFoundLayout->setContentsMargins(12, 8, 12, 8);
    notFoundLayout->addWidget(m_notFoundBack, 0, Qt::AlignLeft);
    notFoundLayout->addStretch();
    notFoundLayout->addWidget(block, 0, Qt::AlignCenter);
    notFoundLayout->addStretch();
    connect(m_notFoundBack, &QToolButton::clicked, this, &EditorScreen::goHome);
}

// The commands that need the screen: its dialogs, the inline editor and the view. The action set
// carries out the others itself.
void EditorScreen::connectActions() {
    ZarnMapController* c = &m_context.controller();
    // The selection is read when an action fires, not when it is connected.
    auto selected = [c] { return c->selectedNodeId(); };
    connect(m_actions->save, &QAction::triggered, this, &EditorScreen::saveSelectedMap);
    connect(m_actions->addChild, &QAction::triggered, this,
            [this, c] { addAndEdit([c] { return c->addChildToSelected(); }); });
    // Add sibling and delete do nothing without a selection. Deleting goes through
    // confirmDeleteNode.
    connect(m_actions->addSibling, &QAction::triggered, this, [this, c, selected] {
        if (const std::optional<QString> id = selected())
            addAndEdit([c, id] { return c->addSiblingOf(*id); });
    });
    connect(m_actions->deleteNode, &QAction::triggered, this, [this, selected] {
        if (const std::optional<QString> id = selected())
            confirmDeleteNode(*id, false);
    });
    connect(m_actions->editNode, &QAction::triggered, this,
            [this, selected] { requestNodeEdit(selected()); });
    // Each arrow moves the selection to the node that map_navigation finds in that direction,
    // using the canvas scene's node positions and sizes.
    const std::pair<QAction*, map_navigation::Direction> arrows[] = {
        {m_actions->selectLeft, map_navigation::Direction::left},
        {m_actions->selectRight, map_navigation::Direction::right},
        {m_actions->selectUp, map_navigation::Direction::up},
        {m_actions->selectDown, map_navigation::Direction::down}};
    for (const auto& [action, direction] : arrows)
        connect(action, &QAction::triggered, this, [this, direction] { selectToward(direction); });
    connect(m_actions->resetView, &QAction::triggered, m_canvas, &MindMapCanvas::resetView);
    connect(m_actions->zoomIn, &QAction::triggered, this,
            [this] { m_canvas->zoomAboutSelection(kKeyZoomStep); });
    connect(m_actions->zoomOut, &QAction::triggered, this,
            [this] { m_canvas->zoomAboutSelection(1 / kKeyZoomStep); });
    connect(m_actions->openStage, &QAction::triggered, this, &EditorScreen::stageRequested);
}

void EditorScreen::connectFindAndClipboard() {
    connect(m_find, &EditorFind::openChanged, m_actions, &EditorActions::setFindOpen);
    // Find and replace commit an open inline edit first, so the search sees the committed text.
    connect(m_actions->find, &QAction::triggered, this, [this] {
        m_canvas->commitEditing();
        m_find->open();
    });
    connect(m_actions->replace, &QAction::triggered, this, [this] {
        m_canvas->commitEditing();
        m_find->openReplace();
    });
    // F3 and Shift+F3 open the bar before they step through its matches.
    auto step = [this](void (EditorFind::*move)()) {
        // On a closed bar, F3 triggers the find action, which opens the bar without stepping.
        if (!m_find->isOpen()) {
            m_actions->find->trigger();
            return;
        }
        (m_find->*move)();
    };
    connect(m_actions->findNext, &QAction::triggered, this, [step] { step(&EditorFind::next); });
    connect(m_actions->findPrevious, &QAction::triggered, this, [step] { step(&EditorFind::previous); });
    connect(m_actions->closeFind, &QAction::triggered, m_find, &EditorFind::close);
    connect(m_actions->copy, &QAction::triggered, this, [this] { m_clipboard->copySelected(); });
    connect(m_actions->cut, &QAction::triggered, this, [this] { m_clipboard->cutSelected(); });
    connect(m_actions->paste, &QAction::triggered, this, [this] { m_clipboard->paste(); });
}

void EditorScreen::connectToolbar() {
    m_toolbar->zoomButton()->attach(m_canvas);
    connect(m_toolbar, &EditorToolbar::homeRequested, this, &EditorScreen::goHome);
    // After a rename the keyboard goes back to the screen, so the shortcuts work again.
    connect(m_toolbar, &EditorToolbar::renameRequested, this, [this](const QString& title) {
        m_context.controller().renameSelectedMap(title);
        takeKeyboardFocus();
    });
    m_toolbar->setCommands(m_actions->undo, m_actions->redo, m_actions->save, m_actions->openStage);
    connect(m_toolbar, &EditorToolbar::exportRequested, this, &EditorScreen::exportSelectedMap);
    connect(m_toolbar, &EditorToolbar::preflightRequested, this,
            [this] { openPreflightDialog(m_context, m_canvas, this); });
    connect(m_toolbar, &EditorToolbar::toggleOutlineRequested, this,
            [this] { m_context.controller().toggleOutline(); });
    connect(m_toolbar, &EditorToolbar::toggleDocumentsRequested, this,
            [this] { m_context.controller().toggleReferenceDocuments(); });
    connect(m_toolbar, &EditorToolbar::addDocumentRequested, this, &EditorScreen::addReferenceDocument);
    connect(m_toolbar, &EditorToolbar::printActionRequested, this, &EditorScreen::handlePrintAction);
}

void EditorScreen::connectPanels() {
    // The outline lists folded-away nodes too; choosing one opens the folds that hide it.
    connect(m_outline, &OutlinePanel::nodeSelected, this, [this](const QString& id) {
        takeKeyboardFocus();
        m_context.controller().revealNode(id);
    });
    connect(m_outline, &OutlinePanel::addChildRequested, this, &EditorScreen::addChildAndEdit);
    connect(m_outline, &OutlinePanel::editRequested, this,
            [this](const QString& id) { requestNodeEdit(id); });
    connect(m_documents, &ReferenceDocumentsPanel::addRequested, this, &EditorScreen::addReferenceDocument);
    connect(m_documents, &ReferenceDocumentsPanel::selectRequested, this,
            [this](const QString& id) { m_context.controller().selectReferenceDocument(id); });
    connect(m_documents, &ReferenceDocumentsPanel::deleteRequested, this,
            &EditorScreen::confirmDeleteReferenceDocument);
}

EditorScreen::~EditorScreen() = default;

void EditorScreen::setClock(const MonotonicClock& clock) {
    // The canvas and body share this clock. The find glide takes the canvas's clock each time it
    // starts.
    m_canvas->setClock(clock);
    m_body->setClock(clock);
}

void EditorScreen::applyAnimationFrames() {
    m_canvas->applyAnimationFrames();
    m_find->applyAnimationFrames();
    m_body->applyAnimationFrames();
}

bool EditorScreen::isShowingMap() const {
    return m_pages->currentWidget() == m_editor;
}

void EditorScreen::applyLook() {
    const AppLocalizations& l10n = m_context.l10n();
    const ColorScheme& scheme = m_context.scheme();
    // The palette is set first; the muted hint colour below is derived from it.
    const QPalette palette = AppTheme::screenPalette(this->palette(), scheme, scheme.surface);
    setPalette(palette);
    m_toolbar->setLook(l10n, scheme);
    m_actions->setTexts(l10n);
    m_actions->setLook(scheme);
    m_outline->setLook(l10n, scheme);
    m_documents->setLook(l10n, scheme);
    m_canvas->setColorScheme(scheme);
    m_canvas->setLocalizations(&l10n);
    m_body->setLineColor(scheme.outlineVariant);
    m_notFoundBack->setIcon(glyphIcon(Glyph::back, scheme.onSurface));
    m_notFoundBack->setToolTip(l10n.editorHome());
    m_notFoundBack->setAccessibleName(l10n.editorHome());
    m_notFoundIcon->setPixmap(glyphIcon(Glyph::error, scheme.primary).pixmap(56, 56));
    m_notFoundTitle->setText(l10n.editorMapNotFound());
    m_notFoundText->setText(l10n.editorMapNotFoundHint());
    QPalette muted = palette;
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_notFoundText->setPalette(muted);
    // refresh runs last because the window title and canvas inputs use the new texts.
    refresh();
}

void EditorScreen::updateMetrics() {
    // Sizes come from the top-level window when there is one. setPanels is told whether the
    // window's shorter side is below the toolbar's title threshold.
    const QSize size = window() ? window()->size() : this->size();
    const int shorter = std::min(size.width(), size.height());
    m_toolbar->setWindowMetrics(size.width(), shorter);
    const ZarnMapController& controller = m_context.controller();
    m_body->setPanels(controller.showReferenceDocuments(), controller.showOutline(),
                      shorter < EditorToolbar::kTitleMinShortSide);
}

void EditorScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMetrics();
}

void EditorScreen::showEvent(QShowEvent* event) {
    // Each time the screen is shown it takes the keyboard, so shortcuts work at once.
    QWidget::showEvent(event);
    updateMetrics();
    takeKeyboardFocus();
}

void EditorScreen::refresh() {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    const AppLocalizations& l10n = m_context.l10n();
    const QString title = map ? QStringLiteral("ZarnMap - ") + map->title()
                              : QStringLiteral("ZarnMap - ") + l10n.editorMapNotFound();
    // windowTitleChanged fires only when the text really changes.
    if (title != m_windowTitle) {
        m_windowTitle = title;
        Q_EMIT windowTitleChanged(title);
    }
    // Without a map, only the not-found page is shown and the rest is skipped.
    if (!map) {
        m_pages->setCurrentWidget(m_notFound);
        return;
    }
    m_pages->setCurrentWidget(m_editor);
    const ControllerChange& change = controller.lastChange();
    m_toolbar->setState(map->title(), controller.showOutline(), controller.showReferenceDocuments());
    updateMetrics();
    // The outline and documents panels are fed only while they are shown.
    if (controller.showOutline())
        m_outline->setMap(*map, controller.selectedNodeId(), &change);
    if (controller.showReferenceDocuments())
        m_documents->setDocuments(map->referenceDocuments(), controller.selectedReferenceDocumentId());
    refreshCanvas(&change);

    // The edit-on-open request runs at most once, deferred to the event loop. It is dropped if the
    // not-found page is showing by then.
    if (m_options.editSelectedNodeOnOpen && !m_initialEditDone) {
        m_initialEditDone = true;
        QTimer::singleShot(0, this, [this] {
            if (isShowingMap())
                requestNodeEdit(m_context.controller().selectedNodeId());
        });
    }
}

void EditorScreen::refreshCanvas(const ControllerChange* change) {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    if (!map)
        return;
    CanvasInputs inputs;
    inputs.map = *map;
    inputs.visibleNodes = ZarnMapController::visibleNodes(*map);
    inputs.visibleEdges = ZarnMapController::visibleEdges(*map);
    inputs.selectedNodeId = controller.selectedNodeId();
    // Counted once per node list, not on selection changes.
    if (!m_hiddenCountsOf || !m_hiddenCountsOf->nodes().isSharedWith(map->nodes())) {
        m_hiddenCountsOf = *map;
        m_hiddenCounts = map_tree::hiddenCounts(*map);
    }
    inputs.hiddenCounts = m_hiddenCounts;
    inputs.rightAngleEdges = controller.rightAngleEdges();
    inputs.showCanvasGrid = controller.showCanvasGrid();
    inputs.editRequestNodeId = m_editRequestNodeId;
    // The edit request travels as a node id plus a count. A changed count asks for an edit, and an
    // unchanged one repeats nothing.
    inputs.editRequestSignal = m_editRequestCount;
    m_canvas->setInputs(inputs, change);
}

void EditorScreen::takeKeyboardFocus() {
    setFocus(Qt::OtherFocusReason);
}

void EditorScreen::goHome() {
    // An open edit is committed before leaving. The stack is popped only while this screen is on
    // top, so a repeated request pops no other page, and closed is emitted either way.
    m_canvas->commitEditing();
    if (PageStack* pages = m_context.pages(); pages && pages->top() == this)
        pages->pop();
    Q_EMIT closed();
}

void EditorScreen::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool EditorScreen::event(QEvent* event) {
    // Tab is caught here because QWidget::event would otherwise use it to move focus before
    // keyPressEvent sees it. When handleKey declines, the default handling runs.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::event(event);
}

bool EditorScreen::eventFilter(QObject* watched, QEvent* event) {
    // Tab pressed on the canvas gets the same treatment, since it would otherwise move focus off
    // the canvas.
    if (watched == m_canvas && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void EditorScreen::selectToward(map_navigation::Direction direction) {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<QString>& selected = controller.selectedNodeId();
    if (!selected)
        return;
    // With no node in that direction, the selection stays.
    const std::optional<QString> target =
        map_navigation::target(m_canvas->scene().nodes(), m_canvas->scene().sizes(), *selected, direction);
    if (target)
        m_context.controller().selectNode(*target);
}

bool EditorScreen::openNodeMenuFromKeyboard(const QKeyEvent& event) {
    // The Menu key with no modifiers, or Shift+F10, opens the selected node's menu. It does not
    // open in a text field, during an inline edit, or when the selected node has no item on the
    // canvas.
    const bool menuKey = event.key() == Qt::Key_Menu && event.modifiers() == Qt::NoModifier;
    const bool shiftF10 = event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier;
    if (event.type() != QEvent::KeyPress || (!menuKey && !shiftF10) ||
        keyboard_shortcuts::isTextInputFocused() || !m_canvas || m_canvas->editingNodeId())
        return false;
    const std::optional<QString>& selected = m_context.controller().selectedNodeId();
    if (!selected || !m_canvas->scene().item(*selected))
        return false;
    // At the node's centre, kept inside the canvas when the node is partly out of sight.
    const QRect area = m_canvas->rect().adjusted(8, 8, -8, -8);
    const QPoint centre = m_canvas->nodeRectInViewport(*selected).center().toPoint();
    // Clamped to the canvas inset by 8: a node centred at x -50 in a canvas 400 wide opens its
    // menu at x 8. The max keeps each range valid when the canvas is narrower than 16.
    const QPoint at(std::clamp(centre.x(), area.left(), std::max(area.left(), area.right())),
                    std::clamp(centre.y(), area.top(), std::max(area.top(), area.bottom())));
    m_canvas->menus()->showNodeMenuAt(*selected, m_canvas->mapToGlobal(at));
    return true;
}

bool EditorScreen::handleKey(QKeyEvent* event) {
    using namespace keyboard_shortcuts;
    // Escape leaves link mode before anything else it may close.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape &&
        !hasAnyModifier(event->modifiers()) && m_canvas->pendingLinkMode()) {
        m_canvas->cancelPendingLink();
        return true;
    }
    if (openNodeMenuFromKeyboard(*event))
        return true;
    return m_actions->triggerKey(*event, isTextInputFocused());
}
