/*
 * Builds and caches QTextLayouts for node text. get() looks in a per-thread hash keyed by every
 * input that changes the result. On a miss it builds a new layout: the text is shaped at a
 * 128-pixel reference font, cut with an ellipsis to the line limit, and each line is placed in a
 * box of the style's line height. draw() scales the reference-size layout back down by m_scale.
 * The hash is emptied all at once when it reaches its bound, so layouts handed out earlier stay
 * alive only through their shared pointers.
 */
#include "painting/node_text_layout.h"

#include "painting/styled_text.h"
#include "utils/node_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {

// Font pixel size that all text is shaped at; build() divides widths by m_scale to work in these
// units.
constexpr int kReferencePixelSize = 128;
// Bound on cached layouts; when the hash reaches it, get() clears the whole hash rather than
// evicting single entries.
constexpr qsizetype kMaxEntries = 4000;
const QString kEllipsis = QString(QChar(0x2026));

struct LayoutKey {
    QString text;
    QList<ZarnTextStyleRange> styles;
    NodeTextStyle style;
    double width;
    int maxLines;
    bool operator==(const LayoutKey&) const = default;
};

// Hashes the text, the style fields, the width, the limit and each range's bounds and flags. These
// are a subset of what operator== compares, which is enough for equal keys to hash equally.
size_t qHash(const LayoutKey& key, size_t seed = 0) {
    size_t h = qHashMulti(seed, key.text, key.style.family, key.style.fontSize, key.style.weight,
                          key.style.lineHeight, key.style.italic, key.width, key.maxLines);
    for (const ZarnTextStyleRange& r : key.styles)
        h = qHashMulti(h, r.start(), r.end(), r.fontSize().value_or(-1), r.bold(), r.italic(), r.underline());
    return h;
}

// Layouts are drawn by the thread that made them: QTextLayout is not safe to share between threads.
QHash<LayoutKey, std::shared_ptr<const NodeTextLayout>>& cache() {
    thread_local QHash<LayoutKey, std::shared_ptr<const NodeTextLayout>> entries;
    return entries;
}

QString paragraphsJoined(const QString& text) {
    // Hard breaks become line separators so one layout holds every paragraph.
    QString s = text;
    // CRLF is folded first so a Windows break becomes one separator, not two lines.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : s) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    }
    return s;
}

} // namespace

std::shared_ptr<const NodeTextLayout> NodeTextLayout::get(const QString& text,
                                                          const QList<ZarnTextStyleRange>& styles,
                                                          const NodeTextStyle& style, double width,
                                                          int maxLines) {
    LayoutKey key{text, styles, style, width, maxLines};
    auto& entries = cache();
    const auto it = entries.constFind(key);
    if (it != entries.cend())
        return *it;
    // The constructor is private, so make_shared cannot reach it and the pointer is built from
    // new.
    std::shared_ptr<NodeTextLayout> layout(new NodeTextLayout);
    layout->build(text, styles, style, width, maxLines);
    // Clearing everything at the bound is cheap, and callers keep their layouts through the
    // pointers they were returned.
    if (entries.size() >= kMaxEntries)
        entries.clear();
    entries.insert(std::move(key), layout);
    return layout;
}

void NodeTextLayout::clearCache() {
    cache().clear();
}

// Creates lines until the text runs out, each wrapped at the reference width, and returns how many
// it took.
int NodeTextLayout::layOut(double referenceWidth) {
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine())
        line.setLineWidth(referenceWidth);
    m_layout.endLayout();
    return m_layout.lineCount();
}

void NodeTextLayout::build(const QString& text, const QList<ZarnTextStyleRange>& styles,
                           const NodeTextStyle& style, double width, int maxLines) {
    // A zero, negative, NaN or infinite font size falls back to 16.
    const double size = style.fontSize > 0 && std::isfinite(style.fontSize) ? style.fontSize : 16;
    // Example: a 16-pixel style gives m_scale 16/128 = 0.125, so a 100-unit width becomes an
    // 800-pixel reference width.
    m_scale = size / kReferencePixelSize;
    m_width = std::isfinite(width) && width > 1 ? width : 1;
    // Capped at 1e7 so that a tiny scale cannot push the line width toward infinity.
    const double referenceWidth = std::min(m_width / m_scale, 1e7);
    // Multiplier from a span's own font size to reference pixels; it is the inverse of m_scale.
    const double referenceOf = kReferencePixelSize / size;

    const QList<StyledText::Span> spans = StyledText::styledSpans(text, style, styles);
    // Turns the styled spans into format ranges for a text of `length` characters. Spans are
    // clipped at that end, and spans starting past it are dropped. It is used for the full text
    // and for each truncated trial.
    const auto formatsFor = [&](int length) {
        QList<QTextLayout::FormatRange> formats;
        for (const StyledText::Span& span : spans) {
            const int end = std::min(span.end, length);
            if (span.start >= end)
                continue;
            StyledText::Span scaled = span;
            scaled.fontSize = span.fontSize * referenceOf;
            QTextCharFormat format;
            format.setFont(StyledText::fontFor(style, scaled));
            formats.append({span.start, end - span.start, format});
        }
        return formats;
    };
    // The base font is the reference size with the style's weight and italic; spans override it
    // range by range.
    StyledText::Span base{0, 0, kReferencePixelSize, style.weight, style.italic, false};
    QFont font = StyledText::fontFor(style, base);
    font.setStyleStrategy(QFont::PreferOutline);

    QTextOption option;
    // Design metrics keep advances unhinted, so widths scale in proportion with m_scale.
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignHCenter);
    m_layout.setFont(font);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);

    const QString joined = paragraphsJoined(text);
    m_layout.setText(joined);
    m_layout.setFormats(formatsFor(int(joined.size())));
    int lines = layOut(referenceWidth);
    if (maxLines > 0 && lines > maxLines) {
        // The longest prefix that fits the limit with an ellipsis appended; the cut keeps the style
        // of the character before it.
        const int lastStart = m_layout.lineAt(maxLines - 1).textStart();
        int low = lastStart;
        int high = int(joined.size());
        // Each trial drops trailing white space and stretches the last format range by one
        // character so that it covers the ellipsis. It returns whether the result stays within
        // maxLines.
        const auto fits = [&](int cut) {
            QString shown = joined.left(cut);
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            m_layout.setText(shown + kEllipsis);
            QList<QTextLayout::FormatRange> formats = formatsFor(int(shown.size()));
            if (!formats.isEmpty() && formats.back().start + formats.back().length == shown.size())
                formats.back().length += 1;
            m_layout.setFormats(formats);
            return layOut(referenceWidth) <= maxLines;
        };
        while (low < high) {
            // Rounded up so that mid always exceeds low and the loop narrows: with low 10 and high
            // 11 it tries 11.
            const int mid = (low + high + 1) / 2;
            if (fits(mid))
                low = mid;
            else
                high = mid - 1;
        }
        // Never split a surrogate pair.
        if (low > 0 && low < joined.size() && joined.at(low).isLowSurrogate())
            --low;
        // Lays out the winning cut again, because the last trial may have failed and left m_layout
        // in that failing state.
        fits(low);
    }
    // Lines are the style's line height (font size times the factor), as sizes are measured; a line
    // holding larger styled text grows in proportion. Glyphs sit centred in their line box.
    const double referenceLine = size * style.lineHeight / m_scale;
    const QFontMetricsF metrics(font);
    // Floored at 1 so that a font reporting zero ascent and descent cannot cause a division by
    // zero.
    const double baseGlyphs = std::max(metrics.ascent() + metrics.descent(), 1.0);
    double top = 0;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        QTextLine line = m_layout.lineAt(i);
        const double glyphs = line.ascent() + line.descent();
        // A line whose glyphs are 1.5 times the base font's height gets a box 1.5 line heights
        // tall; smaller glyphs never shrink a box below one line height.
        const double box = referenceLine * std::max(1.0, glyphs / baseGlyphs);
        line.setPosition(QPointF(0, top + (box - glyphs) / 2));
        top += box;
    }
    // Back to units: the summed line boxes times m_scale.
    const double height = top * m_scale;
    m_height = height;
}

void NodeTextLayout::draw(QPainter& painter, QPointF topLeft, const QColor& color) const {
    painter.save();
    painter.translate(topLeft);
    // Scaling after translating keeps topLeft in units while the layout draws in reference pixels.
    painter.scale(m_scale, m_scale);
    painter.setPen(color);
    m_layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}
