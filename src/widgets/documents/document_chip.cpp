/*
 * Draws one document as a fixed-width chip with its kind's icon, a delete button and a name
 * wrapped onto at most two lines. The chip paints its own rounded frame, which is primary-coloured
 * and thicker when selected. A left-button release inside the chip, or Space while it has focus,
 * emits selectRequested; the delete button emits deleteRequested; both carry the document id.
 * setSelected only records the state and repaints, and the owner decides which chip is selected.
 */
#include "widgets/documents/document_chip.h"

#include "widgets/documents/reference_document_kind.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The name on at most `lines` lines, broken between words only; a word too long for a line, and the
// last line when more follows, lose their middle to an ellipsis so the extension stays in sight.
QString elidedLines(const QString& text, const QFont& font, int width, int lines) {
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        // The loop stops early when the text runs out before the line limit.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // On the last allowed line, with text still left over, the rest of the name from this line
        // on is middle-elided into the width; with two lines, a long name therefore ends in its
        // tail and extension.
        if (i == lines - 1 && line.textStart() + line.textLength() < text.size()) {
            out.append(metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideMiddle, width));
            break;
        }
        const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
        out.append(metrics.horizontalAdvance(piece) > width
                       ? metrics.elidedText(piece, Qt::ElideMiddle, width)
                       : piece);
    }
    layout.endLayout();
    return out.join(QLatin1Char('\n'));
}
} // namespace

DocumentChip::DocumentChip(const ReferenceDocument& document, bool selected, const ColorScheme& scheme,
                           const QString& deleteTip, QWidget* parent)
    : QFrame(parent), m_id(document.id()), m_selected(selected), m_scheme(scheme) {
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(document.name());
    setToolTip(document.name());

    auto* icon = new QLabel(this);
    icon->setPixmap(glyphIcon(documentIcon(document), scheme.primary).pixmap(20, 20));
    m_delete = new QToolButton(this);
    m_delete->setIcon(glyphIcon(Glyph::close, scheme.onSurfaceVariant));
    m_delete->setIconSize(QSize(18, 18));
    m_delete->setFixedSize(28, 28);
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(deleteTip);
    m_delete->setAccessibleName(deleteTip);
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(m_id); });

    auto* name = new QLabel(this);
    QFont font = name->font();
    font.setPixelSize(13);
    name->setFont(font);
    // The name gets 130 pixels of the 150-pixel chip.
    name->setText(elidedLines(document.name(), font, kWidth - 20, 2));
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    name->setPalette(palette);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(icon);
    top->addStretch();
    top->addWidget(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 6, 8);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(name, 1);
}

void DocumentChip::setSelected(bool selected) {
    // An unchanged state skips the repaint.
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void DocumentChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = m_selected ? 2 : 1;
    painter.setPen(QPen(m_selected ? m_scheme.primary : m_scheme.outline, border));
    painter.setBrush(m_selected ? m_scheme.primaryContainer : m_scheme.surface);
    // Insetting by half the pen width keeps the stroke inside the widget: 0.5 pixel for the
    // 1-pixel border and 1 pixel for the 2-pixel one.
    painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 8, 8);
}

void DocumentChip::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release over the chip selects it, so pressing and then dragging off cancels the
    // selection.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT selectRequested(m_id);
}

void DocumentChip::keyPressEvent(QKeyEvent* event) {
    // The chip takes focus by Tab only; Space selects it, and other keys go to QFrame.
    if (event->key() == Qt::Key_Space) {
        Q_EMIT selectRequested(m_id);
        return;
    }
    QFrame::keyPressEvent(event);
}
