#include "widgets/editor/preflight_dialog.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/ui_context.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PreflightDialog::PreflightDialog(const QList<PreflightFinding>& findings, const AppLocalizations& l10n,
                                 const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent), m_findings(findings), m_summary(new QLabel(this)), m_list(new QListWidget(this)),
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

    m_summary->setText(findings.isEmpty() ? l10n.editorPreflightAllClear()
                                          : l10n.editorPreflightFindings(findings.size()));
    m_summary->setWordWrap(true);
    QFont font = m_summary->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    m_summary->setFont(font);
    m_list->setAccessibleName(l10n.editorPreflightCheck());
    m_list->setVisible(!findings.isEmpty());
    for (const PreflightFinding& finding : findings)
        m_list->addItem(finding.message);
    m_close->setAccessibleName(l10n.editorPreflightClose());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_close, 0, Qt::AlignRight);

    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_findings.size())
            Q_EMIT nodeRequested(m_findings[row].nodeId);
    });
}

void openPreflightDialog(UiContext& context, MindMapCanvas* canvas, QWidget* parent) {
    const std::optional<ZarnMap> map = context.controller().selectedMap();
    if (!map)
        return;
    auto* dialog = new PreflightDialog(PreflightCheck::run(*map, context.l10n()), context.l10n(),
                                       context.scheme(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<MindMapCanvas> view(canvas);
    ZarnMapController* controller = &context.controller();
    QObject::connect(dialog, &PreflightDialog::nodeRequested, dialog, [controller, view](const QString& id) {
        controller->selectNode(id);
        // After the canvas took the new selection in.
        QTimer::singleShot(0, view, [view, id] {
            if (view)
                view->centerNodeInViewport(id);
        });
    });
    dialog->show();
}
