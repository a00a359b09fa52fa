/*
 * Lays out the card for the focused node on stage: its text beside a close button, an optional
 * open-link button, and scrollable notes under a divider. setNode stores the raw text, notes and
 * link, and setLook stores the colours and localizations; both end in applyText, which renders the
 * text as styled rich text, hides the parts with nothing to show and places the panel again in its
 * parent. placement docks the card on the right in wide areas and along the bottom in narrow ones,
 * as tall as its content up to a share of the area. paintEvent draws the rounded card behind the
 * children.
 */
#include "widgets/stage/stage_node_panel.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Margins of the card's layout; contentHeightForWidth adds the same numbers, so the two must
// change together.
constexpr int kMarginLeft = 24, kMarginTop = 20, kMarginRight = 16, kMarginBottom = 24;
// kEdge is the gap to the area's edges, kTopInSideMode the card's top when docked on the right,
// and kMaxWidth its widest width there.
constexpr int kEdge = 16, kTopInSideMode = 88, kMaxWidth = 520;
// At the bottom, the card takes at most 38 % of the area's height.
constexpr double kMaxBottomShare = 0.38;

// Rich text, so the line height can be set; the text itself stays plain.
QString styledText(const QString& text, int pixelSize, double lineHeight, bool bold, const QColor& color) {
    // Escaping comes first so markup in the node's text stays literal; the <br> tags are added
    // afterwards so they are not escaped.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // For size 24, line height 1.32 and bold this gives font-size:24px; line-height:132%;
    // font-weight:700.
    return QStringLiteral(
               "<div style=\"font-size:%1px; line-height:%2%; font-weight:%3; color:%4;\">%5</div>")
        .arg(pixelSize)
        .arg(int(std::lround(lineHeight * 100)))
        .arg(bold ? 700 : 400)
        .arg(color.name())
        .arg(body);
}

// Rounds to the nearest pixel: base 16 at scale 1.25 gives 20.
int scaledSize(double base, double scale) {
    return int(std::lround(base * scale));
}

} // namespace

StageNodePanel::StageNodePanel(QWidget* parent) : QWidget(parent) {
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_close = new QToolButton(this);
    m_close->setIconSize(QSize(20, 20));
    m_close->setFixedSize(40, 40);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);

    m_openLink = new QPushButton(this);
    m_openLink->setIconSize(QSize(18, 18));
    m_openLink->setCursor(Qt::PointingHandCursor);
    m_openLink->setMinimumHeight(40);
    m_linkGap = new QWidget(this);
    m_linkGap->setFixedHeight(14);

    m_notesGap = new QWidget(this);
    m_notesGap->setFixedHeight(18);
    m_divider = new QFrame(this);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    // No parent here; setWidget below gives the label to the scroll area.
    m_notes = new QLabel;
    m_notes->setWordWrap(true);
    m_notes->setTextFormat(Qt::RichText);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notesArea = new QScrollArea(this);
    m_notesArea->setWidget(m_notes);
    // The label follows the area's width, so notes wrap to it rather than scroll sideways.
    m_notesArea->setWidgetResizable(true);
    m_notesArea->setFrameShape(QFrame::NoFrame);
    m_notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent, so the card painted in paintEvent shows behind the notes.
    m_notesArea->viewport()->setAutoFillBackground(false);
    m_notes->setAutoFillBackground(false);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(m_text, 1, Qt::AlignTop);
    top->addWidget(m_close, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_linkGap);
    layout->addWidget(m_openLink, 0, Qt::AlignLeft);
    layout->addWidget(m_notesGap);
    layout->addWidget(m_divider);
    layout->addSpacing(16);
    layout->addWidget(m_notesArea, 1);
    layout->addStretch(0);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 92));
    shadow->setOffset(0, 12);
    shadow->setBlurRadius(28);
    setGraphicsEffect(shadow);
    // Replaced by the localized name in setLook.
    setAccessibleName(QStringLiteral("Node"));

    connect(m_close, &QToolButton::clicked, this, &StageNodePanel::closeRequested);
    // The link is read at click time, so it is always the one from the latest setNode.
    connect(m_openLink, &QPushButton::clicked, this, [this] { Q_EMIT openLinkRequested(m_link); });
}

void StageNodePanel::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    // Only a pointer is kept; applyText reads it later for accessible names.
    m_l10n = &l10n;
    m_fill = scheme.surfaceContainerHighest;
    // Opaque: the nodes behind must not show through the text.
    m_border = scheme.outline;
    // The border is the outline colour at 70 % opacity.
    m_border.setAlphaF(0.70f);
    m_textColor = scheme.onSurface;
    m_close->setIcon(glyphPixmapIcon(Glyph::close, scheme.onSurfaceVariant));
    m_close->setToolTip(l10n.cancel());
    m_close->setAccessibleName(l10n.cancel());
    m_openLink->setText(l10n.stageOpenLink());
    m_openLink->setAccessibleName(l10n.stageOpenLink());
    // Link button hover blends the primary colour 8 % toward its text colour.
    m_openLink->setIcon(glyphPixmapIcon(Glyph::openInNew, scheme.onPrimary));
    m_openLink->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                       " padding: 0 22px 0 16px; font-size: 15px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }")
            .arg(scheme.primary.name(), scheme.onPrimary.name(),
                 ColorScheme::blend(scheme.primary, scheme.onPrimary, 0.08).name()));
    QColor divider = scheme.outline;
    divider.setAlphaF(0.55f);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, divider);
    m_divider->setPalette(dividerPalette);
    // The close button's hover blends the card fill 10 % toward the text colour.
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; }"
                                          "QToolButton:hover { background: %1; }")
                               .arg(ColorScheme::blend(m_fill, scheme.onSurface, 0.10).name()));
    m_notesArea->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(scheme.outline.name()));
    m_notesArea->setAccessibleName(l10n.stageNodeNotes());
    setAccessibleName(l10n.stageNodePanel());
    // Colours are written into the rich text, so the text is rendered again with the new ones.
    applyText();
    update();
}

void StageNodePanel::setNode(const ZarnNode& node, double fontScale) {
    m_rawText = node.text();
    // Notes and link are trimmed, so whitespace-only values count as none.
    m_rawNotes = node.notes().value_or(QString()).trimmed();
    m_link = node.link().value_or(QString()).trimmed();
    m_fontScale = fontScale;
    applyText();
}

bool StageNodePanel::showsNotes() const {
    return !m_rawNotes.isEmpty();
}

void StageNodePanel::applyText() {
    m_text->setText(styledText(m_rawText, scaledSize(24, m_fontScale), 1.32, true, m_textColor));
    // The notes colour at 86 % over the card, as rich text takes no translucent colour.
    const QColor notesColor =
        ColorScheme::blend(m_fill.isValid() ? QColor(m_fill.rgb()) : Qt::black, m_textColor, 0.86);
    m_notes->setText(styledText(m_rawNotes, scaledSize(16, m_fontScale), 1.55, false, notesColor));
    // A screen reader hears the caption and the value, not the caption alone.
    if (m_l10n) {
        m_text->setAccessibleName(m_l10n->namedValue(m_l10n->stageNodeText(), m_rawText.simplified()));
        m_notes->setAccessibleName(m_l10n->namedValue(m_l10n->stageNodeNotes(), m_rawNotes.simplified()));
    }
    const bool hasLink = !m_link.isEmpty();
    m_linkGap->setVisible(hasLink);
    m_openLink->setVisible(hasLink);
    const bool hasNotes = showsNotes();
    m_notesGap->setVisible(hasNotes);
    m_divider->setVisible(hasNotes);
    m_notesArea->setVisible(hasNotes);
    // The parent's size is the area the card is placed in; with no parent it is not placed.
    if (parentWidget())
        placeIn(parentWidget()->size());
}

// Adds up what the layout shows: margins, the taller of close button and text (text width is the
// inner width less the button and the 8-pixel spacing), the 14-pixel gap and link button, and 18 +
// 1 + 16 for gap, divider and spacing above the notes. For width 400, inner is 360 and a 40-pixel
// button leaves 312 for the text.
int StageNodePanel::contentHeightForWidth(int width) const {
    const int inner = width - kMarginLeft - kMarginRight;
    int height = kMarginTop + kMarginBottom;
    height += std::max(m_close->height(), m_text->heightForWidth(inner - m_close->width() - 8));
    if (!m_link.isEmpty())
        height += 14 + m_openLink->sizeHint().height();
    if (showsNotes())
        height += 18 + 1 + 16 + m_notes->heightForWidth(inner - 12);
    // Rich text reports its height without the last line's leading.
    return height + 16;
}

// With a 1280 by 800 area and 1280 at least kSideBySideWidth: width min(520, 1248) = 520, x 1280 −
// 16 − 520 = 744, y 88, height 800 − 88 − 16 = 696. A 600 by 700 area narrower than that gives
// width 568 and a height of at most floor(266) = 266, bottom 16 pixels above the area's edge.
QRect StageNodePanel::placement(QSize area, const std::function<int(int)>& contentHeightForWidth) {
    if (area.width() >= kSideBySideWidth) {
        const int width = std::min(kMaxWidth, area.width() - 2 * kEdge);
        return QRect(area.width() - kEdge - width, kTopInSideMode, width,
                     std::max(0, area.height() - kTopInSideMode - kEdge));
    }
    const int width = std::max(0, area.width() - 2 * kEdge);
    const int height =
        std::max(0, std::min(contentHeightForWidth(width), int(std::floor(area.height() * kMaxBottomShare))));
    return QRect(kEdge, area.height() - kEdge - height, width, height);
}

void StageNodePanel::placeIn(QSize area) {
    // The card's own content height at the width placement picks decides its height in the bottom
    // position.
    setGeometry(placement(area, [this](int width) { return contentHeightForWidth(width); }));
}

void StageNodePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 1));
    p.setBrush(m_fill);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels and is not clipped at the
    // widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}
