// The editor's actions that wait for a result (saving, exporting, printing, attaching, confirming) and
// the wiring of the canvas's host operations to the controller.
#include "l10n/app_localizations.h"
#include "screens/editor_screen.h"
#include "screens/editor_script_export.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/localized_error.h"
#include "state/zarn_map_controller.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/editor/editor_toolbar.h"
#include "widgets/mind_map_printing.h"
#include "widgets/ui_context.h"
#include "widgets/when_done.h"

#include <QPointer>
#include <exception>

namespace {
// The text of whatever a finished future failed with.
QString errorText(const std::exception_ptr& error) {
    // Rethrowing is how the kind of failure is told apart: a LocalizedError gives its own message,
    // any other std::exception gives what() read as UTF-8, and anything else gives an empty text,
    // so the user sees only the prefix. The pointer must not be null, since rethrowing a null
    // exception_ptr is undefined; callers only pass what failureOf returned when it was set.
    try {
        std::rethrow_exception(error);
    } catch (const LocalizedError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

// The future's failure, if any, without throwing.
template <typename T> std::exception_ptr failureOf(QFuture<T>& future) {
    // waitForFinished rethrows the exception the future stored, so catching it here turns a
    // failure into a value that callers can test in an if.
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
} // namespace

void EditorScreen::setBusy(bool busy) {
    // A counter, not a flag, because several jobs can run at once. For example, two exports
    // started give 2, and the first finishing leaves 1, so the indicator stays. An extra
    // setBusy(false) at 0 stays at 0 instead of going negative.
    m_busyCount = std::max(0, m_busyCount + (busy ? 1 : -1));
    m_toolbar->setBusy(m_busyCount > 0);
}

void EditorScreen::saveSelectedMap() {
    QFuture<void> future = m_context.controller().saveSelectedMap();
    whenFinished<void>(this, future, [this](QFuture<void> done) {
        // Both outcomes are reported, each through showMessage.
        if (const std::exception_ptr error = failureOf(done))
            m_context.showMessage(m_context.l10n().editorSaveFailedPrefix() + errorText(error));
        else
            m_context.showMessage(m_context.l10n().editorMapSaved());
    });
}

void EditorScreen::exportSelectedMap() {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    // With no map selected nothing is started and nothing is shown.
    if (!map)
        return;
    whenFinished<std::optional<QString>>(
        this, m_context.controller().exportMap(*map), [this](QFuture<std::optional<QString>> done) {
            if (const std::exception_ptr error = failureOf(done)) {
                m_context.showMessage(m_context.l10n().editorMapExportFailedPrefix() + errorText(error));
                return;
            }
            // No message for an empty optional or a future without a result; only a returned path
            // counts as an export.
            if (done.resultCount() > 0 && done.result())
                m_context.showMessage(m_context.l10n().editorMapExported());
        });
}

void EditorScreen::addReferenceDocument() {
    whenFinished<std::optional<ReferenceDocument>>(
        this, m_context.controller().addReferenceDocument(),
        [this](QFuture<std::optional<ReferenceDocument>> done) {
            if (const std::exception_ptr error = failureOf(done)) {
                m_context.showMessage(m_context.l10n().editorDocumentAddFailedPrefix() + errorText(error));
                return;
            }
            // As with export: only a document that was actually returned is announced.
            if (done.resultCount() > 0 && done.result())
                m_context.showMessage(m_context.l10n().editorDocumentAdded());
        });
}

void EditorScreen::handlePrintAction(EditorPrintAction action) {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    MindMapPrintExportService* service = m_context.printExport();
    // The service pointer may be null; it is only used after the checks below.
    if (!map)
        return;
    // OPML, Markdown and FreeMind go their own way, even without the print and export service.
    if (const std::optional<InterchangeService::ExportFormat> format = interchangeFormatOf(action)) {
        m_canvas->commitEditing();
        exportForOtherEditors(*format);
        return;
    }
    // Without the service every action except print stops here, the speaker script included.
    if (!service && action != EditorPrintAction::print)
        return;
    m_canvas->commitEditing();
    // The input holds only what ZarnMapController reports as visible, plus the whole map and the
    // edge style.
    const MindMapExportInput input{.edges = ZarnMapController::visibleEdges(*map),
                                   .map = *map,
                                   .nodes = ZarnMapController::visibleNodes(*map),
                                   .rightAngleEdges = controller.rightAngleEdges()};
    // Shared by the print path, the file path and the catch below, so every failure reads the
    // same.
    auto failed = [this](const std::exception_ptr& error) {
        m_context.showMessage(m_context.l10n().exportOutcomeFailedPrefix() + errorText(error));
    };
    // The files are built off the interface thread; the busy indicator runs until they are written.
    setBusy(true);
    // A throw while starting a job (printMindMap, the script or a service call) lands in the
    // catch, which undoes the busy count so the indicator does not stay on.
    try {
        if (action == EditorPrintAction::print) {
            // For printing only a failure is reported; a false result shows nothing.
            whenFinished<bool>(this, printMindMap(this, input), [this, failed](QFuture<bool> done) {
                setBusy(false);
                if (const std::exception_ptr error = failureOf(done))
                    failed(error);
            });
            return;
        }
        // A chained choice: any action that is not script, pdf or png falls through to SVG. The
        // interchange actions have already returned above.
        QFuture<std::optional<QString>> future =
            action == EditorPrintAction::script ? exportSpeakerScript(m_context, *map, this)
            : action == EditorPrintAction::pdf  ? service->exportPdf(input)
            : action == EditorPrintAction::png  ? service->exportPng(input)
                                                : service->exportSvg(input);
        whenFinished<std::optional<QString>>(
            this, future, [this, failed, action](QFuture<std::optional<QString>> done) {
                // Cleared first, so the indicator goes off on every outcome: failure, empty result
                // or success.
                setBusy(false);
                if (const std::exception_ptr error = failureOf(done)) {
                    failed(error);
                    return;
                }
                if (done.resultCount() == 0 || !done.result())
                    return;
                const AppLocalizations& t = m_context.l10n();
                // The message follows the same chain as the export choice above, so SVG is again
                // the fallback.
                m_context.showMessage(action == EditorPrintAction::script ? t.writingScriptExported()
                                      : action == EditorPrintAction::pdf  ? t.exportOutcomePdf()
                                      : action == EditorPrintAction::png  ? t.exportOutcomePng()
                                                                          : t.exportOutcomeSvg());
            });
    } catch (...) {
        setBusy(false);
        failed(std::current_exception());
    }
}

void EditorScreen::requestNodeEdit(const std::optional<QString>& nodeId) {
    // A nullopt, for example from an add that returned no id, requests no edit.
    if (!nodeId)
        return;
    m_editRequestNodeId = nodeId;
    // The count rises on every request, even for the same node, so each request differs from the
    // one before.
    ++m_editRequestCount;
    // Passing no controller change hands the pending edit request to the canvas without waiting
    // for the controller.
    refreshCanvas(nullptr);
}

void EditorScreen::addAndEdit(const std::function<std::optional<QString>()>& add) {
    // The add runs first; the id it returns is the node whose inline editor opens.
    requestNodeEdit(add());
}

void EditorScreen::confirmDeleteNode(const QString& nodeId, bool onlyThisNode) {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    // The root cannot be deleted. No map, the root id or an unknown id all return without a
    // dialog.
    if (!map || nodeId == map->rootNodeId() || !map->findNode(nodeId))
        return;
    const AppLocalizations& t = m_context.l10n();
    const ColorScheme& scheme = m_context.scheme();
    auto* dialog =
        new ConfirmDialog({.title = onlyThisNode ? t.editorDeleteOnlyNodeTitle() : t.editorDeleteNodeTitle(),
                           .text = onlyThisNode ? t.editorDeleteOnlyNodeText() : t.editorDeleteNodeText(),
                           .cancel = t.cancel(),
                           .confirm = t.deleteAction(),
                           .enter = ConfirmDialog::Enter::anyEnter},
                          scheme, this);
    // The dialog is parented to the screen and deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // self turns null if the screen is destroyed before the dialog answers.
    QPointer<EditorScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self, nodeId, onlyThisNode](int result) {
        if (!self)
            return;
        // The controller deletes only on Accepted. The keyboard focus returns either way, so the
        // editor's shortcuts work again.
        if (result == QDialog::Accepted)
            self->m_context.controller().deleteNode(nodeId, onlyThisNode);
        self->takeKeyboardFocus();
    });
    // open() shows the dialog window-modal and returns at once; the answer arrives through
    // finished.
    dialog->open();
    dialog->setFocus(Qt::OtherFocusReason);
}

void EditorScreen::confirmDeleteReferenceDocument(const QString& documentId) {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    if (!map)
        return;
    const ReferenceDocument* document = nullptr;
    // A linear search by id. The pointer points into the local copy of the map, so it is valid
    // only within this function, which is long enough to build the text.
    for (const ReferenceDocument& candidate : map->referenceDocuments()) {
        if (candidate.id() == documentId) {
            document = &candidate;
            break;
        }
    }
    if (!document)
        return;
    const AppLocalizations& t = m_context.l10n();
    const ColorScheme& scheme = m_context.scheme();
    // Unlike the node dialog, Enter is set to none here.
    auto* dialog = new ConfirmDialog({.title = t.editorDeleteDocumentTitle(),
                                      .text = t.editorDeleteDocumentText(document->name()),
                                      .cancel = t.cancel(),
                                      .confirm = t.deleteAction(),
                                      .enter = ConfirmDialog::Enter::none},
                                     scheme, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EditorScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self, documentId](int result) {
        if (!self)
            return;
        if (result == QDialog::Accepted)
            self->m_context.controller().deleteReferenceDocument(documentId);
        self->takeKeyboardFocus();
    });
    dialog->open();
    dialog->setFocus(Qt::OtherFocusReason);
}

void EditorScreen::addChildAndEdit(const QString& parentId) {
    // Only the controller pointer and the id are captured; addAndEdit runs the lambda at once.
    addAndEdit([c = &m_context.controller(), parentId] { return c->addChild(parentId); });
}

// Every host operation of the canvas, each to its controller operation. Selections, links and
// arrows first give the keyboard focus back to the editor, so its keys work again.
void EditorScreen::connectCanvas() {
    ZarnMapController* c = &m_context.controller();
    MindMapCanvas* v = m_canvas;
    // The focus comes back before the selection changes.
    connect(v, &MindMapCanvas::onNodeSelected, this, [this, c](const QString& id) {
        takeKeyboardFocus();
        c->selectNode(id);
    });
    connect(v, &MindMapCanvas::onCanvasTap, this, [this, c] {
        takeKeyboardFocus();
        // A tap on empty canvas clears the selection.
        c->selectNode(std::nullopt);
    });
    // These go straight to the controller and leave the keyboard focus where it is.
    connect(v, &MindMapCanvas::beginNodeMove, c, &ZarnMapController::beginNodeMove);
    connect(v, &MindMapCanvas::moveNode, c, &ZarnMapController::moveNode);
    connect(v, &MindMapCanvas::endNodeMove, c, &ZarnMapController::endNodeMove);
    connect(v, &MindMapCanvas::resizeNode, c, &ZarnMapController::resizeNode);
    connect(v, &MindMapCanvas::updateNodeText, c, &ZarnMapController::updateNodeText);
    connect(v, &MindMapCanvas::updateNodeRichText, c, &ZarnMapController::updateNodeRichText);
    connect(v, &MindMapCanvas::updateNodeNotes, c, &ZarnMapController::updateNodeNotes);
    connect(v, &MindMapCanvas::updateNodeLink, c, &ZarnMapController::updateNodeLink);
    connect(v, &MindMapCanvas::updateNodeImage, c, &ZarnMapController::updateNodeImage);
    connect(v, &MindMapCanvas::clearNodeImage, c, &ZarnMapController::clearNodeImage);
    connect(v, &MindMapCanvas::addStandaloneImageNode, c, &ZarnMapController::addStandaloneImageNode);
    connect(v, &MindMapCanvas::setNodeColor, c, &ZarnMapController::setNodeColor);
    // Every add goes through addAndEdit, so the new node opens in the inline editor.
    connect(v, &MindMapCanvas::onAddChild, this, &EditorScreen::addChildAndEdit);
    connect(v, &MindMapCanvas::onAddChildToSelectedAt, this, [this, c](double x, double y) {
        addAndEdit([c, x, y] { return c->addChildToSelectedAt(x, y); });
    });
    connect(v, &MindMapCanvas::onAddParent, this,
            [this, c] { addAndEdit([c] { return c->addParentToSelected(); }); });
    connect(v, &MindMapCanvas::onAddStandaloneNode, this,
            [this, c](double x, double y) { addAndEdit([c, x, y] { return c->addStandaloneNode(x, y); }); });
    // Deletions are never direct: false and true choose the dialog wording and are passed on to
    // deleteNode.
    connect(v, &MindMapCanvas::onDeleteNode, this,
            [this](const QString& id) { confirmDeleteNode(id, false); });
    connect(v, &MindMapCanvas::onDeleteOnlyNode, this,
            [this](const QString& id) { confirmDeleteNode(id, true); });
    connect(v, &MindMapCanvas::onEditingEnded, this, &EditorScreen::takeKeyboardFocus);
    // After the focus has come back.
    const auto refocused = [this](auto operation) {
        return [this, operation](auto... arguments) {
            // The controller is read from m_context on each call instead of being captured.
            takeKeyboardFocus();
            (m_context.controller().*operation)(arguments...);
        };
    };
    // From here on, each connection gets the focus-first behaviour described above connectCanvas.
    connect(v, &MindMapCanvas::toggleCollapsed, this, refocused(&ZarnMapController::toggleCollapsed));
    connect(v, &MindMapCanvas::unfoldAll, this, refocused(&ZarnMapController::unfoldAll));
    connect(v, &MindMapCanvas::linkNodeToParent, this, refocused(&ZarnMapController::linkNodeToParent));
    connect(v, &MindMapCanvas::addReferenceEdge, this, refocused(&ZarnMapController::addReferenceEdge));
    connect(v, &MindMapCanvas::unlinkNode, this, refocused(&ZarnMapController::unlinkNode));
    connect(v, &MindMapCanvas::updateEdgeLabel, this, refocused(&ZarnMapController::updateEdgeLabel));
    connect(v, &MindMapCanvas::moveReferenceEdgeControl, this,
            refocused(&ZarnMapController::moveReferenceEdgeControl));
    connect(v, &MindMapCanvas::deleteReferenceEdge, this, refocused(&ZarnMapController::deleteReferenceEdge));
}
