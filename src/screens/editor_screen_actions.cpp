// The editor's actions that wait for a result (saving, exporting, printing, attaching, confirming) and
// the wiring of the canvas callbacks to the controller.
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

#include <QPointer>
#include <exception>

namespace {
// The text of whatever a finished future failed with.
QString errorText(const std::exception_ptr& error) {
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
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
} // namespace

void EditorScreen::setBusy(bool busy) {
    m_busyCount = std::max(0, m_busyCount + (busy ? 1 : -1));
    m_toolbar->setBusy(m_busyCount > 0);
}

void EditorScreen::saveSelectedMap() {
    QFuture<void> future = m_context.controller().saveSelectedMap();
    whenDone<void>(future, [this](QFuture<void> done) {
        if (const std::exception_ptr error = failureOf(done))
            m_context.showMessage(m_context.l10n().editorSaveFailedPrefix() + errorText(error));
        else
            m_context.showMessage(m_context.l10n().editorMapSaved());
    });
}

void EditorScreen::exportSelectedMap() {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    if (!map)
        return;
    whenDone<std::optional<QString>>(
        m_context.controller().exportMap(*map), [this](QFuture<std::optional<QString>> done) {
            if (const std::exception_ptr error = failureOf(done)) {
                m_context.showMessage(m_context.l10n().editorMapExportFailedPrefix() + errorText(error));
                return;
            }
            if (done.resultCount() > 0 && done.result())
                m_context.showMessage(m_context.l10n().editorMapExported());
        });
}

void EditorScreen::addReferenceDocument() {
    whenDone<std::optional<ReferenceDocument>>(
        m_context.controller().addReferenceDocument(),
        [this](QFuture<std::optional<ReferenceDocument>> done) {
            if (const std::exception_ptr error = failureOf(done)) {
                m_context.showMessage(m_context.l10n().editorDocumentAddFailedPrefix() + errorText(error));
                return;
            }
            if (done.resultCount() > 0 && done.result())
                m_context.showMessage(m_context.l10n().editorDocumentAdded());
        });
}

void EditorScreen::handlePrintAction(EditorPrintAction action) {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    MindMapPrintExportService* service = m_context.printExport();
    if (!map)
        return;
    if (const std::optional<InterchangeService::ExportFormat> format = interchangeFormatOf(action)) {
        m_canvas->commitEditing();
        exportForOtherEditors(*format);
        return;
    }
    if (!service && action != EditorPrintAction::print)
        return;
    m_canvas->commitEditing();
    const MindMapExportInput input{.edges = ZarnMapController::visibleEdges(*map),
                                   .map = *map,
                                   .nodes = ZarnMapController::visibleNodes(*map),
                                   .rightAngleEdges = controller.rightAngleEdges()};
    auto failed = [this](const std::exception_ptr& error) {
        m_context.showMessage(m_context.l10n().exportOutcomeFailedPrefix() + errorText(error));
    };
    // The files are built off the interface thread; the busy indicator runs until they are written.
    setBusy(true);
    try {
        if (action == EditorPrintAction::print) {
            whenDone<bool>(printMindMap(this, input), [this, failed](QFuture<bool> done) {
                setBusy(false);
                if (const std::exception_ptr error = failureOf(done))
                    failed(error);
            });
            return;
        }
        QFuture<std::optional<QString>> future =
            action == EditorPrintAction::script ? exportSpeakerScript(m_context, *map, this)
            : action == EditorPrintAction::pdf  ? service->exportPdf(input)
            : action == EditorPrintAction::png  ? service->exportPng(input)
                                                : service->exportSvg(input);
        whenDone<std::optional<QString>>(
            future, [this, failed, action](QFuture<std::optional<QString>> done) {
                setBusy(false);
                if (const std::exception_ptr error = failureOf(done)) {
                    failed(error);
                    return;
                }
                if (done.resultCount() == 0 || !done.result())
                    return;
                const AppLocalizations& t = m_context.l10n();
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
    if (!nodeId)
        return;
    m_editRequestNodeId = nodeId;
    ++m_editRequestCount;
    refreshCanvas(nullptr);
}

void EditorScreen::addAndEdit(const std::function<std::optional<QString>()>& add) {
    requestNodeEdit(add());
}

void EditorScreen::confirmDeleteNode(const QString& nodeId, bool onlyThisNode) {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<EditorScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self, nodeId, onlyThisNode](int result) {
        if (!self)
            return;
        if (result == QDialog::Accepted)
            self->m_context.controller().deleteNode(nodeId, onlyThisNode);
        self->takeKeyboardFocus();
    });
    dialog->open();
    dialog->setFocus(Qt::OtherFocusReason);
}

void EditorScreen::confirmDeleteReferenceDocument(const QString& documentId) {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    if (!map)
        return;
    const ReferenceDocument* document = nullptr;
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

CanvasCallbacks EditorScreen::canvasCallbacks() {
    ZarnMapController* c = &m_context.controller();
    QPointer<EditorScreen> self(this);
    // Calls that first give the keyboard focus back to the editor, so its shortcuts work again.
    auto refocus = [self] {
        if (self)
            self->takeKeyboardFocus();
    };
    CanvasCallbacks a;
    a.onNodeSelected = [c, refocus](const QString& id) {
        refocus();
        c->selectNode(id);
    };
    a.onCanvasTap = [c, refocus] {
        refocus();
        c->selectNode(std::nullopt);
    };
    a.beginNodeMove = [c](const QString& id) { c->beginNodeMove(id); };
    a.moveNode = [c](const QString& id, double x, double y) { c->moveNode(id, x, y); };
    a.endNodeMove = [c](const QString& id) { c->endNodeMove(id); };
    a.resizeNode = [c](const QString& id, double w, double h) { c->resizeNode(id, w, h); };
    a.updateNodeText = [c](const QString& id, const QString& text) { c->updateNodeText(id, text); };
    a.updateNodeRichText = [c](const QString& id, const QString& text,
                               const QList<ZarnTextStyleRange>& styles) {
        c->updateNodeRichText(id, text, styles);
    };
    a.updateNodeNotes = [c](const QString& id, const QString& notes) { c->updateNodeNotes(id, notes); };
    a.updateNodeLink = [c](const QString& id, const QString& link) { c->updateNodeLink(id, link); };
    a.updateNodeImage = [c](const QString& id, const QByteArray& data, const QString& mime,
                            const QString& name) { c->updateNodeImage(id, data, mime, name); };
    a.clearNodeImage = [c](const QString& id) { c->clearNodeImage(id); };
    a.addStandaloneImageNode = [c](double x, double y, const QByteArray& data, const QString& mime,
                                   const QString& name) {
        c->addStandaloneImageNode(x, y, data, mime, name);
    };
    a.setNodeColor = [c](const QString& id, int color) { c->setNodeColor(id, color); };
    a.toggleCollapsed = [c, refocus](const QString& id) {
        refocus();
        c->toggleCollapsed(id);
    };
    a.unfoldAll = [c, refocus] {
        refocus();
        c->unfoldAll();
    };
    a.onAddChild = [c, self](const QString& parentId) {
        if (self)
            self->addAndEdit([c, parentId] { return c->addChild(parentId); });
    };
    a.onAddChildToSelectedAt = [c, self](double x, double y) {
        if (self)
            self->addAndEdit([c, x, y] { return c->addChildToSelectedAt(x, y); });
    };
    a.onAddParent = [c, self] {
        if (self)
            self->addAndEdit([c] { return c->addParentToSelected(); });
    };
    a.onAddStandaloneNode = [c, self](double x, double y) {
        if (self)
            self->addAndEdit([c, x, y] { return c->addStandaloneNode(x, y); });
    };
    a.linkNodeToParent = [c, refocus](const QString& child, const QString& parent) {
        refocus();
        c->linkNodeToParent(child, parent);
    };
    a.addReferenceEdge = [c, refocus](const QString& from, const QString& to) {
        refocus();
        c->addReferenceEdge(from, to);
    };
    a.unlinkNode = [c, refocus](const QString& id) {
        refocus();
        c->unlinkNode(id);
    };
    a.updateEdgeLabel = [c, refocus](const QString& id, const QString& label) {
        refocus();
        c->updateEdgeLabel(id, label);
    };
    a.moveReferenceEdgeControl = [c, refocus](const QString& id, double dx, double dy) {
        refocus();
        c->moveReferenceEdgeControl(id, dx, dy);
    };
    a.deleteReferenceEdge = [c, refocus](const QString& id) {
        refocus();
        c->deleteReferenceEdge(id);
    };
    a.onDeleteNode = [self](const QString& id) {
        if (self)
            self->confirmDeleteNode(id, false);
    };
    a.onDeleteOnlyNode = [self](const QString& id) {
        if (self)
            self->confirmDeleteNode(id, true);
    };
    a.onEditingEnded = refocus;
    return a;
}
