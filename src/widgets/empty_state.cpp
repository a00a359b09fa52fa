/*
 * Builds a centred placeholder: equal stretches above and below hold a width-capped column of
 * icon, headline and message in the middle of the widget. setContent fills the three labels and
 * copies the title and message into the accessible name and description, and setScheme recolours
 * only the two text labels. The getters read the labels' current text, so they return empty
 * strings until setContent has run.
 */
#include "widgets/empty_state.h"

#include "widgets/theme/color_scheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 56;
constexpr int kMaxWidth = 420;
constexpr int kMargin = 32;
} // namespace

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // The equal stretches before and after the block split the spare height evenly, which keeps
    // the block vertically centred.
    outer->addStretch(1);

    auto* block = new QWidget(this);
    block->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_icon = new QLabel(block);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedHeight(kIconSize);
    m_title = new QLabel(block);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    QFont headline = m_title->font();
    // The headline is one and a half times the inherited point size, so a 10 pt font becomes 15
    // pt.
    headline.setPointSizeF(headline.pointSizeF() * 1.5);
    headline.setWeight(QFont::DemiBold);
    m_title->setFont(headline);
    m_message = new QLabel(block);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_icon);
    column->addSpacing(18);
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_message);

    outer->addWidget(block, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void EmptyState::setContent(const QIcon& icon, const QString& title, const QString& message) {
    // Asking for the pixmap at the widget's device pixel ratio keeps the 56-pixel icon sharp on
    // dense screens.
    m_icon->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    m_title->setText(title);
    m_message->setText(message);
    setAccessibleName(title);
    setAccessibleDescription(message);
}

void EmptyState::setScheme(const ColorScheme& scheme) {
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurface.name()));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
}

QString EmptyState::title() const {
    return m_title->text();
}

QString EmptyState::message() const {
    return m_message->text();
}
