/*
 * Lays out a settings card: a header with a 24-pixel icon beside a title and a wrapping
 * description, and the given content widget below it. Texts and icon colour are applied later
 * through setTexts and setScheme, so the icon stays empty until setScheme is first called.
 */
#include "widgets/settings/settings_section.h"

#include "widgets/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(Glyph icon, QWidget* content, QWidget* parent)
    : QFrame(parent), m_iconName(icon) {
    setObjectName(QStringLiteral("settingsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("sectionDescription"));
    m_description->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    column->addLayout(header);
    // The card takes over ownership of content, so content is deleted together with the card.
    content->setParent(this);
    column->addWidget(content);
}

void SettingsSection::setTexts(const QString& title, const QString& description) {
    m_title->setText(title);
    m_description->setText(description);
    setAccessibleName(title);
    setAccessibleDescription(description);
}

void SettingsSection::setScheme(const ColorScheme& scheme) {
    // Requests the pixmap at the screen's device pixel ratio so the 24-pixel glyph stays sharp on
    // high-density displays; it must be called again after a scheme change.
    m_icon->setPixmap(glyphPixmap(m_iconName, scheme.primary, 24, devicePixelRatioF()));
}

QString SettingsSection::title() const {
    return m_title->text();
}
