/*
 * Shows the pre-flight check's findings in a non-modal dialog and runs the check on a worker
 * thread. openPreflightDialog creates the dialog in its busy state, wires row clicks to revealing
 * a node or showing a document, and starts a PreflightRun parented to the dialog. The run hands a
 * copy of the selected map to PreflightCheck::run through QtConcurrent. When the map changed
 * meanwhile, the run restarts; otherwise it passes the findings and the checked copy to
 * setFindings. setFindings swaps the moving bar for the list. List rows match m_findings by index,
 * which is how a click finds its finding.
 */
#include "widgets/editor/preflight_dialog.h"

#include "services/spelling/spelling_service.h"

#include "l10n/app_localizations.h"
#include "painting/picture_decode.h"
#include "state/zarn_map_controller.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/documents/document_preview_probe.h"
#include "widgets/documents/reference_document_kind.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/ui_context.h"

#include <QFontMetrics>
#include <QFutureWatcher>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// Fills the dialog at once, so it is never busy. Without a map, rows show only their messages.
PreflightDialog::PreflightDialog(const QList<PreflightFinding>& findings, const AppLocalizations& l10n,
                                 const ColorScheme& scheme, QWidget* parent)
    : PreflightDialog(l10n, scheme, parent) {
    setFindings(findings);
}

// The localizations are held by reference and must outlive the dialog.
PreflightDialog::PreflightDialog(const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent), m_l10n(l10n), m_markColor(scheme.primary), m_summary(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_list(new QListWidget(this)),
      m_close(new QPushButton(l10n.editorPreflightClose(), this)) {
    setWindowTitle(l10n.editorPreflightCheck());
    setAccessibleName(l10n.editorPreflightCheck());
    setModal(false);
    resize(560, 420);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.surfaceContainerHigh);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::Base, scheme.surfaceContainerLow);
    palette.setColor(QPalette::Text, scheme.onSurface);
    setPalette(palette);

    m_summary->setText(l10n.editorPreflightChecking());
    m_summary->setWordWrap(true);
    QFont font = m_summary->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    m_summary->setFont(font);
    m_progress->setRange(0, 0); // no end known: a moving bar
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(l10n.editorPreflightChecking());
    m_list->setAccessibleName(l10n.editorPreflightCheck());
    m_list->setIconSize(QSize(20, 20));
    // The list stays hidden until findings arrive, and also when there are none.
    m_list->setVisible(false);
    m_close->setAccessibleName(l10n.editorPreflightClose());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(m_summary);
    layout->addWidget(m_progress);
    layout->addWidget(m_list, 1);
    // While the list is hidden, this stretch takes the free height so the close button stays at
    // the bottom.
    layout->addStretch(0);
    layout->addWidget(m_close, 0, Qt::AlignRight);

    // With the delete-on-close attribute set by openPreflightDialog, closing also deletes the
    // dialog and its running check.
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // setFindings adds one row per finding in order, so the row index is the finding's index.
        // The bounds test skips rows without one.
        const int row = m_list->row(item);
        if (row < 0 || row >= m_findings.size())
            return;
        const PreflightFinding& finding = m_findings[row];
        // A document id takes precedence over the node id.
        if (!finding.documentId.isEmpty())
            Q_EMIT documentRequested(finding.documentId);
        else
            Q_EMIT nodeRequested(finding.nodeId);
    });
}

void PreflightDialog::setFindings(const QList<PreflightFinding>& findings, const ZarnMap* map) {
    // From here on the dialog reports itself as no longer busy.
    m_busy = false;
    m_findings = findings;
    m_progress->hide();
    m_summary->setText(findings.isEmpty() ? m_l10n.editorPreflightAllClear()
                                          : m_l10n.editorPreflightFindings(findings.size()));
    m_list->clear();
    // Twenty "Picture that does not decode" rows say nothing until each names its node.
    const QFontMetrics metrics(m_list->font());
    for (const PreflightFinding& finding : findings) {
        QString name;
        QIcon mark;
        // Searches the map's documents by id; with several matches the last wins. Without a map or
        // a match, the name stays empty and the mark falls back to a generic file.
        if (!finding.documentId.isEmpty()) {
            for (const ReferenceDocument& document :
                 map ? map->referenceDocuments() : QList<ReferenceDocument>()) {
                if (document.id() == finding.documentId) {
                    name = document.name();
                    mark = glyphIcon(documentIcon(document), m_markColor);
                }
            }
            if (mark.isNull())
                mark = glyphIcon(Glyph::genericFile, m_markColor);
        } else {
            const ZarnNode* node = map ? map->findNode(finding.nodeId) : nullptr;
            // simplified collapses whitespace and line breaks to single spaces, so a multi-line
            // node text fits one line of the row.
            name = node ? node->text().simplified() : QString();
            switch (finding.kind) {
            case PreflightKind::linkWithoutScheme:
            case PreflightKind::linkInvalid:
            case PreflightKind::linkNotAddress:
                mark = glyphIcon(Glyph::link, m_markColor);
                break;
            case PreflightKind::brokenPicture:
                mark = glyphIcon(Glyph::photo, m_markColor);
                break;
            case PreflightKind::smallText:
                mark = glyphIcon(Glyph::textSize, m_markColor);
                break;
            case PreflightKind::misspelledWords:
                mark = glyphIcon(Glyph::textDocument, m_markColor);
                break;
            default:
                mark = glyphIcon(Glyph::smallCircle, m_markColor);
                break;
            }
        }
        // Elided at 420 pixels in the list's font. An empty name stays empty, and the row then
        // shows the message alone.
        name = metrics.elidedText(name, Qt::ElideRight, 420);
        auto* item =
            new QListWidgetItem(mark, name.isEmpty() ? finding.message : name + u'\n' + finding.message);
        // Screen readers get the name and message joined by a colon rather than the visible line
        // break.
        item->setData(Qt::AccessibleTextRole,
                      name.isEmpty() ? finding.message : name + QStringLiteral(": ") + finding.message);
        m_list->addItem(item);
    }
    m_list->setVisible(!findings.isEmpty());
}

namespace {

// Runs the check off the interface thread for one dialog. Owned by the dialog: when the dialog
// closes, the watcher goes with it and a late result reaches nobody.
class PreflightRun : public QObject {
public:
    PreflightRun(ZarnMapController* controller, const AppLocalizations& l10n, PreflightDialog* dialog)
        : QObject(dialog), m_controller(controller), m_dialog(dialog),
          // The process-wide text set: the worker may outlive the screen's.
          m_l10n(&lookupAppLocalizations(QLocale(l10n.localeName()))) {
        connect(&m_watcher, &QFutureWatcher<QList<PreflightFinding>>::finished, this,
                &PreflightRun::finished);
        // Only edits during a running check mark it stale; selection-only changes leave the
        // findings valid.
        connect(controller, &ZarnMapController::changed, this, [this] {
            if (m_watcher.isRunning() && !m_controller->lastChange().selectionOnly)
                m_stale = true;
        });
    }

    void start() {
        // The controller is watched through QPointer, so a destroyed controller reads as null and
        // counts as no map.
        const std::optional<ZarnMap> map = m_controller ? m_controller->selectedMap() : std::nullopt;
        if (!map) {
            // Without a map the dialog closes, which, with delete on close, also deletes this run.
            m_dialog->close();
            return;
        }
        // The copy kept here is the map the worker checks, so row names come from the same state
        // as the findings.
        m_checked = *map;
        m_stale = false;
        m_watcher.setFuture(
            QtConcurrent::run([map = *map, l10n = m_l10n, spelling = QPointer(SpellingService::current())] {
                PreflightCheck::MisspelledWords misspelled;
                // When spelling is off, the default-constructed callback is passed on unchanged.
                if (spelling && spelling->isActive())
                    misspelled = [spelling](const QString& text) {
                        QStringList words;
                        if (spelling)
                            for (const spell_words::Span& span : spelling->misspelled(text))
                                words.append(text.mid(span.start, span.length));
                        return words;
                    };
                return PreflightCheck::run(map, *l10n, &PictureDecode::decodesBase64, 1, documentPreviewState,
                                           misspelled);
            }));
    }

private:
    void finished() {
        // A stale result is discarded and the check restarts on the current map; it keeps
        // restarting while edits arrive during each run.
        if (m_stale) {
            start();
            return;
        }
        // Passes m_checked rather than the live map, so names match the checked state.
        m_dialog->setFindings(m_watcher.result(), &m_checked);
    }

    QPointer<ZarnMapController> m_controller;
    PreflightDialog* m_dialog;
    const AppLocalizations* m_l10n;
    QFutureWatcher<QList<PreflightFinding>> m_watcher;
    ZarnMap m_checked;
    bool m_stale = false;
};

} // namespace

void openPreflightDialog(UiContext& context, MindMapCanvas* canvas, QWidget* parent) {
    const std::optional<ZarnMap> map = context.controller().selectedMap();
    // With no map selected, no dialog opens.
    if (!map)
        return;
    auto* dialog = new PreflightDialog(context.l10n(), context.scheme(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A canvas deleted meanwhile makes this pointer null, and the centring is skipped.
    const QPointer<MindMapCanvas> view(canvas);
    ZarnMapController* controller = &context.controller();
    // The dialog is the context of both connections, so they end when the dialog is deleted.
    QObject::connect(dialog, &PreflightDialog::nodeRequested, dialog, [controller, view](const QString& id) {
        // The check walks folded branches too: their findings open the folds above them.
        controller->revealNode(id);
        // After the canvas took the new selection in.
        QTimer::singleShot(0, view, [view, id] {
            // The canvas may be gone by the time the zero-delay timer fires.
            if (view)
                view->centerNodeInViewport(id);
        });
    });
    // A document's finding shows it in the documents panel.
    QObject::connect(dialog, &PreflightDialog::documentRequested, dialog, [controller](const QString& id) {
        // The panel is toggled only when hidden, so a visible panel is not closed by the request.
        if (!controller->showReferenceDocuments())
            controller->toggleReferenceDocuments();
        controller->selectReferenceDocument(id);
    });
    dialog->show();
    (new PreflightRun(controller, context.l10n(), dialog))->start();
}
