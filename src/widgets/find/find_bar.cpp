/*
 * Builds a floating find-and-replace bar and turns its widgets' input into signals; it never
 * searches itself. The owner listens for queryChanged and the request signals, runs the search and
 * calls setCount back, which refreshes the count label and the previous and next buttons. No count
 * text appears until setLook has stored the localized strings, and setLook can run again to
 * relocalize and recolour. Key presses in both fields pass through eventFilter, which maps Enter,
 * F3 and Escape to the same signals the buttons emit.
 */
#include "widgets/find/find_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class FindIcon { up, down, search };

// Line icons on a 24 × 24 grid, drawn at twice the size so they stay crisp on dense screens.
QIcon findIcon(FindIcon kind, const QColor& color) {
    // A 48 × 48 pixmap with device pixel ratio 2 measures 24 × 24 in logical units, so the points
    // below are given on the 24 grid.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(2);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case FindIcon::up:
        p.drawPolyline(QPolygonF({{6, 15}, {12, 9}, {18, 15}}));
        break;
    case FindIcon::down:
        p.drawPolyline(QPolygonF({{6, 9}, {12, 15}, {18, 9}}));
        break;
    case FindIcon::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    }
    p.end();
    return QIcon(pixmap);
}

QToolButton* iconButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(32, 32);
    // Tab focus only: clicking a button leaves the keyboard focus in the field, so typing can go
    // on after stepping through matches.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(false);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setMinimumWidth(200);
    m_field->setClearButtonEnabled(true);
    // The filter sees the field's key presses before QLineEdit handles them; see eventFilter.
    m_field->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setMinimumWidth(72);
    m_count->setAlignment(Qt::AlignCenter);
    m_previous = iconButton(this);
    m_next = iconButton(this);
    m_close = iconButton(this);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    m_replaceRow = new QWidget(this);
    m_replaceField = new QLineEdit(m_replaceRow);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->installEventFilter(this);
    m_replace = new QPushButton(m_replaceRow);
    m_replaceAll = new QPushButton(m_replaceRow);
    m_matchCase = new QCheckBox(m_replaceRow);
    m_inTexts = new QCheckBox(m_replaceRow);
    m_inNotes = new QCheckBox(m_replaceRow);
    // Both scopes start ticked, so a replace covers texts and notes until the user unticks one.
    m_inTexts->setChecked(true);
    m_inNotes->setChecked(true);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->addWidget(m_replaceField, 1);
    fieldRow->addWidget(m_replace);
    fieldRow->addWidget(m_replaceAll);
    auto* optionRow = new QHBoxLayout;
    optionRow->setContentsMargins(4, 0, 0, 0);
    optionRow->addWidget(m_inTexts);
    optionRow->addWidget(m_inNotes);
    optionRow->addStretch(1);
    optionRow->addWidget(m_matchCase);
    auto* replaceLayout = new QVBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->setSpacing(4);
    replaceLayout->addLayout(fieldRow);
    replaceLayout->addLayout(optionRow);
    m_replaceRow->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 6, 6);
    column->setSpacing(4);
    column->addLayout(layout);
    column->addWidget(m_replaceRow);
    connect(m_replace, &QPushButton::clicked, this, &FindBar::replaceRequested);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindBar::replaceAllRequested);
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::matchCaseChanged);

    connect(m_field, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &FindBar::nextRequested);
    connect(m_close, &QToolButton::clicked, this, &FindBar::closeRequested);
}

void FindBar::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    m_l10n = &l10n;
    setAccessibleName(l10n.editorFindBar());
    m_field->setPlaceholderText(l10n.editorFindPlaceholder());
    m_field->setAccessibleName(l10n.editorFindBar());
    const auto label = [](QToolButton* button, const QString& text) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    label(m_previous, l10n.editorFindPrevious());
    label(m_next, l10n.editorFindNext());
    label(m_close, l10n.editorFindClose());
    m_replaceField->setPlaceholderText(l10n.writingReplacePlaceholder());
    m_replaceField->setAccessibleName(l10n.writingReplacePlaceholder());
    m_replace->setText(l10n.writingReplace());
    m_replaceAll->setText(l10n.writingReplaceAll());
    m_matchCase->setText(l10n.writingMatchCase());
    m_inTexts->setText(l10n.writingReplaceInTexts());
    m_inNotes->setText(l10n.writingReplaceInNotes());
    m_previous->setIcon(findIcon(FindIcon::up, scheme.onSurfaceVariant));
    m_next->setIcon(findIcon(FindIcon::down, scheme.onSurfaceVariant));
    m_close->setIcon(glyphIcon(Glyph::close, scheme.onSurfaceVariant));
    // setLook may run again on a language or theme change, so the search icon added last time,
    // found by its marker property, is removed first; otherwise each call would add one more
    // leading icon.
    for (QAction* action : m_field->actions()) {
        if (action->property("zarnFindIcon").toBool())
            m_field->removeAction(action);
    }
    QAction* search =
        m_field->addAction(findIcon(FindIcon::search, scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    search->setProperty("zarnFindIcon", true);
    // The icons inside the field are buttons to assistive technology: they take their actions' texts.
    search->setText(l10n.editorFindBar());
    // The clear button that setClearButtonEnabled adds is an action looked up by its internal
    // object name; if the lookup fails, that button keeps its default text.
    if (auto* clear = m_field->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(l10n.editorFindClear());
        clear->setToolTip(l10n.editorFindClear());
    }

    // The object names set in the constructor let these rules reach only the bar frame, the two
    // fields and the count label.
    setStyleSheet(QStringLiteral(
                      "QFrame#findBar { background: %1; border: 1px solid %2; border-radius: 14px; }"
                      "QLineEdit#findField, QLineEdit#replaceField { background: %3; color: %4; border: none;"
                      " border-radius: 8px; padding: 4px 6px; selection-background-color: %5;"
                      " selection-color: %6; }"
                      "QLabel#findCount, QCheckBox { color: %7; }")
                      .arg(scheme.surfaceContainerHigh.name(), scheme.outlineVariant.name(),
                           scheme.surfaceContainerHighest.name(), scheme.onSurface.name(),
                           scheme.primary.name(), scheme.onPrimary.name(), scheme.onSurfaceVariant.name()));
    // The count text needs m_l10n, so a count set before the first setLook is shown only now.
    updateCountText();
}

void FindBar::setCount(int current, int total) {
    m_current = current;
    m_total = total;
    updateCountText();
}

void FindBar::updateCountText() {
    const bool searching = !m_field->text().trimmed().isEmpty();
    // The step buttons follow only the total, so after the query is cleared they stay enabled
    // until the owner reports a new count.
    m_previous->setEnabled(m_total > 0);
    m_next->setEnabled(m_total > 0);
    // Without localized strings, or with a blank query that includes one of spaces only, the label
    // is emptied.
    if (!m_l10n || !searching) {
        m_count->clear();
        return;
    }
    if (m_total == 0) {
        m_count->setText(m_l10n->editorFindNoMatch());
        return;
    }
    // current is zero-based and -1 when no match is selected: with current 2 and total 5 the label
    // shows 3 of 5, and with current -1 it shows 0 of 5.
    m_count->setText(m_l10n->editorFindCount(QString::number(m_current < 0 ? 0 : m_current + 1),
                                             QString::number(m_total)));
}

void FindBar::setReplaceVisible(bool visible) {
    m_replaceRow->setVisible(visible);
    // adjustSize lets the frame grow or shrink to the rows it now shows.
    adjustSize();
}

bool FindBar::isReplaceVisible() const {
    // isHidden reads the row's own flag, so the answer stays right while the whole bar is hidden,
    // where isVisible would report false.
    return !m_replaceRow->isHidden();
}

QString FindBar::replacement() const {
    return m_replaceField->text();
}

bool FindBar::matchCase() const {
    return m_matchCase->isChecked();
}

bool FindBar::replaceInTexts() const {
    return m_inTexts->isChecked();
}

bool FindBar::replaceInNotes() const {
    return m_inNotes->isChecked();
}

QString FindBar::query() const {
    return m_field->text();
}

void FindBar::focusField() {
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_field || watched == m_replaceField) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        // Only Control, Alt and Meta are checked, so Shift and the keypad modifier pass: keypad
        // Enter acts like Return, while Ctrl+Enter goes to the field untouched.
        const Qt::KeyboardModifiers others =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (others == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter in the replace field replaces the current match and goes on.
                if (watched == m_replaceField && !shift) {
                    Q_EMIT replaceRequested();
                    return true;
                }
                [[fallthrough]];
            case Qt::Key_F3:
                // In the find field Enter behaves like F3: plain asks for the next match, and with
                // Shift for the previous one.
                Q_EMIT(shift ? previousRequested() : nextRequested());
                return true;
            case Qt::Key_Escape:
                // Shift+Escape is not consumed and goes on to the field and its parents.
                if (!shift) {
                    Q_EMIT closeRequested();
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
