/*
 * Builds the speaker's window from labels, a notes browser, a budget display, a route list and a
 * discard button, then fills them from what the stage passes in. setLook stores the localizations
 * and colour scheme and has to come before any values show, since retranslate and setState return
 * early while no localizations are set. setState keeps a copy of the last state, so retranslate
 * and setRoute can later redraw the title and the route's current row from it. Route row requests,
 * discard clicks and closing the window go out again as the window's own signals.
 */
#include "widgets/stage/presenter_window.h"

#include "l10n/app_localizations.h"
#include "widgets/stage/stage_budget_display.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/color_scheme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Makes a word-wrapped plain-text label at a fixed pixel size, so text from a map is never read as
// markup.
QLabel* textLabel(int pixelSize, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Qt::Window makes the widget a top-level window of its own even though it has a parent, which
// still owns and deletes it.
PresenterWindow::PresenterWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setMinimumSize(640, 420);
    m_currentCaption = textLabel(15, QFont::DemiBold, this);
    m_current = textLabel(36, QFont::Bold, this);
    m_current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes = new QTextBrowser(this);
    QFont notesFont = m_notes->font();
    notesFont.setPixelSize(26);
    m_notes->setFont(notesFont);
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setFocusPolicy(Qt::NoFocus);
    m_nextCaption = textLabel(15, QFont::DemiBold, this);
    m_next = textLabel(24, QFont::DemiBold, this);
    m_elapsedCaption = textLabel(15, QFont::DemiBold, this);
    m_elapsed = textLabel(44, QFont::Black, this);
    // The clock stays on one line, so its digits are never split across lines.
    m_elapsed->setWordWrap(false);
    m_blank = textLabel(18, QFont::Bold, this);
    // Shown only while the state says the stage is blanked (see setState).
    m_blank->hide();
    m_budget = new StageBudgetDisplay(this, 20);
    m_routeCaption = textLabel(15, QFont::DemiBold, this);
    m_route = new StageRouteList(this);
    QFont routeFont = m_route->font();
    routeFont.setPixelSize(16);
    m_route->setFont(routeFont);
    m_rehearsals = textLabel(15, QFont::Normal, this);
    m_discard = new QPushButton(this);
    m_discard->setFocusPolicy(Qt::NoFocus);
    m_discard->setMinimumHeight(36);
    QFont discardFont = m_discard->font();
    discardFont.setPixelSize(14);
    m_discard->setFont(discardFont);

    // Clock row: caption and time on the left, and the stretch pushes the blanked badge to the far
    // right.
    auto* clock = new QHBoxLayout;
    clock->addWidget(m_elapsedCaption);
    clock->addWidget(m_elapsed);
    clock->addStretch(1);
    clock->addWidget(m_blank);

    auto* talk = new QVBoxLayout;
    talk->addWidget(m_currentCaption);
    talk->addWidget(m_current);
    talk->addWidget(m_notes, 1);
    talk->addSpacing(8);
    talk->addWidget(m_nextCaption);
    talk->addWidget(m_next);

    auto* side = new QVBoxLayout;
    side->addWidget(m_routeCaption);
    side->addWidget(m_route, 1);
    side->addWidget(m_rehearsals);
    side->addWidget(m_discard, 0, Qt::AlignLeft);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(28);
    // The talk column gets three parts of the spare width to the route column's two.
    columns->addLayout(talk, 3);
    columns->addLayout(side, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 24);
    layout->setSpacing(14);
    layout->addLayout(clock);
    // On a row of its own, so a long French label is never cut.
    layout->addWidget(m_budget, 0, Qt::AlignLeft);
    layout->addLayout(columns, 1);

    // Requests are only forwarded; the stage decides what changes and hands back a new state.
    connect(m_route, &StageRouteList::rowRequested, this, &PresenterWindow::rowRequested);
    connect(m_discard, &QPushButton::clicked, this, &PresenterWindow::discardRequested);
}

void PresenterWindow::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    // Only a pointer is kept, so the localizations must outlive the window or be replaced by
    // another setLook.
    m_l10n = &l10n;
    m_scheme = scheme;
    // Quieter fields and tonal buttons than the screens have.
    QPalette palette = AppTheme::screenPalette(this->palette(), scheme, scheme.surfaceContainerLowest);
    palette.setColor(QPalette::Base, scheme.surfaceContainerLow);
    palette.setColor(QPalette::Button, scheme.secondaryContainer);
    palette.setColor(QPalette::ButtonText, scheme.onSecondaryContainer);
    setPalette(palette);
    setAutoFillBackground(true);
    // The application's sheet would give the children its own theme's colours.
    setStyleSheet(AppTheme::screenStyleSheet(scheme));
    // Captions get the variant colour from their own sheets, which apply on top of the window's
    // sheet.
    const QString muted = QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name());
    for (QLabel* caption : {m_currentCaption, m_nextCaption, m_elapsedCaption, m_routeCaption, m_rehearsals})
        caption->setStyleSheet(muted);
    m_blank->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 4px 12px; }")
            .arg(scheme.tertiaryContainer.name(), scheme.onTertiaryContainer.name()));
    // Captions are set again so a language change shows without waiting for the next state.
    retranslate();
}

// Sets every caption from the stored localizations; the title includes the map title of the last
// state, which is why setState calls this too.
void PresenterWindow::retranslate() {
    if (!m_l10n)
        return;
    const AppLocalizations& l10n = *m_l10n;
    setWindowTitle(l10n.stagePresenterWindowTitle(m_state.mapTitle));
    setAccessibleName(l10n.stagePresenterView());
    m_currentCaption->setText(l10n.stageCurrentNode());
    m_nextCaption->setText(l10n.stageNextNode());
    m_elapsedCaption->setText(l10n.stageElapsed());
    m_routeCaption->setText(l10n.stageRoute());
    m_route->setAccessibleName(l10n.stageRoute());
    m_notes->setAccessibleName(l10n.stageNodeNotes());
    m_blank->setText(l10n.stageBlanked());
    m_discard->setText(l10n.stageDiscardRehearsal());
    m_discard->setAccessibleName(l10n.stageDiscardRehearsal());
}

void PresenterWindow::setState(const State& state) {
    // Compared before m_state is overwritten, so it sees the old index against the new one.
    const bool routeMoved = state.currentIndex != m_state.currentIndex;
    m_state = state;
    retranslate();
    if (!m_l10n)
        return;
    // Until the talk has started, the not-started text shows instead of the node.
    m_current->setText(state.started ? state.currentText : m_l10n->stageNotStarted());
    // setPlainText replaces the whole document, which would lose the reader's scroll position and
    // selection on every update with unchanged notes.
    if (m_notes->toPlainText() != state.currentNotes)
        m_notes->setPlainText(state.currentNotes);
    // With no next node, the end-of-talk text shows instead.
    m_next->setText(state.nextText.value_or(m_l10n->stageEndOfTalk()));
    m_elapsed->setText(state.elapsed);
    // A screen reader hears the caption with the value ("Now: Alpha"), not the caption alone.
    const AppLocalizations& t = *m_l10n;
    m_current->setAccessibleName(t.namedValue(t.stageCurrentNode(), m_current->text().simplified()));
    m_next->setAccessibleName(t.namedValue(t.stageNextNode(), m_next->text().simplified()));
    m_elapsed->setAccessibleName(t.namedValue(t.stageElapsed(), state.elapsed));
    m_blank->setVisible(state.blank);
    m_budget->setStatus(*m_l10n, m_scheme, state.budget);
    m_rehearsals->setText(state.rehearsals);
    m_discard->setEnabled(state.canDiscard);
    // Also moves the list when its row no longer matches the state's index although the index
    // itself is unchanged.
    if (routeMoved || m_route->currentRow() != state.currentIndex)
        m_route->setCurrent(state.currentIndex);
}

// New rows are followed by setting the current row again from the last state's index.
void PresenterWindow::setRoute(const QList<StageRouteList::Row>& rows) {
    m_route->setRows(rows);
    m_route->setCurrent(m_state.currentIndex);
}

void PresenterWindow::closeEvent(QCloseEvent* event) {
    // The base handler runs first; closed() then tells the stage the window is gone.
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
