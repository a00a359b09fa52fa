/*
 * Lays out the about section: the logo beside the program name, then a two-column grid of three
 * lines, each a 20-pixel icon next to wrapping, mouse-selectable text. The constructor builds only
 * empty labels. retranslate() fills the texts from build-time macros through the localizations,
 * and setScheme() paints the icons in the scheme's primary colour. Until both are called, the
 * three lines stay blank.
 */
#include "widgets/settings/about_panel.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/zarn_map_logo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AboutPanel::AboutPanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(14);
    brand->addWidget(new ZarnMapLogo(52, this));
    auto* name = new QLabel(QStringLiteral("ZarnMap"), this);
    name->setObjectName(QStringLiteral("aboutName"));
    brand->addWidget(name, 1);
    column->addLayout(brand);

    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(10);
    lines->setVerticalSpacing(10);
    // Creates one icon and text pair in the given grid row and writes the new labels into the
    // caller's member pointers.
    const auto addLine = [this, lines](int row, QLabel*& icon, QLabel*& text) {
        icon = new QLabel(this);
        icon->setFixedSize(20, 20);
        text = new QLabel(this);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // AlignTop keeps the icon level with the first text line when the text wraps.
        lines->addWidget(icon, row, 0, Qt::AlignTop);
        lines->addWidget(text, row, 1);
    };
    addLine(0, m_supportIcon, m_support);
    addLine(1, m_rightsIcon, m_rights);
    addLine(2, m_creditIcon, m_credit);
    // Only the text column stretches, so the icons keep their narrow column.
    lines->setColumnStretch(1, 1);
    column->addLayout(lines);
}

void AboutPanel::retranslate(const AppLocalizations& l10n) {
    m_support->setText(l10n.settingsSupport(QStringLiteral(ZARNMAP_SUPPORT_EMAIL)));
    m_rights->setText(
        l10n.settingsRights(QStringLiteral(ZARNMAP_COPYRIGHT_YEAR), QStringLiteral(ZARNMAP_RIGHTS_HOLDER)));
    // A release names its author; without one the credit goes to the team, in the interface language.
    const QString author = QStringLiteral(ZARNMAP_AUTHOR).trimmed();
    // For example, an author macro of only spaces trims to empty, so the localized default author
    // is used.
    m_credit->setText(l10n.settingsCredit(author.isEmpty() ? l10n.settingsDefaultAuthor() : author));
    for (QLabel* line : {m_support, m_rights, m_credit})
        line->setAccessibleName(line->text());
}

void AboutPanel::setScheme(const ColorScheme& scheme) {
    // Icons are rendered at the widget's device pixel ratio so they stay sharp on high-density
    // screens.
    const qreal ratio = devicePixelRatioF();
    m_supportIcon->setPixmap(glyphPixmap(Glyph::mail, scheme.primary, 20, ratio));
    m_rightsIcon->setPixmap(glyphPixmap(Glyph::copyright, scheme.primary, 20, ratio));
    m_creditIcon->setPixmap(glyphPixmap(Glyph::heart, scheme.primary, 20, ratio));
}
