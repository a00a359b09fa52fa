/*
 * Measures label widths and wrapped line counts by shaping text once at a fixed reference pixel
 * size and scaling the result linearly to the size asked for. Each public call builds a MeasureKey
 * from the text, style and direction but not the size, and looks it up in one process-wide cache
 * guarded by a mutex. Only on a miss does it run either the QTextLayout measurement or a
 * length-based estimate, chosen by whether a QGuiApplication exists. lineCount turns the wrap
 * width into reference pixels before keying, so a label wrapped at proportionally the same width
 * reuses one entry.
 */
#include "utils/text_measurer.h"

#include "utils/node_layout.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

// Large enough that 26.6 fixed-point advances lose nothing visible once scaled down to 16 px.
constexpr int kReferencePixelSize = 128;
// Bounded so that a long editing session cannot grow the cache without limit; a full cache is simply
// emptied, the next measurements refill it.
constexpr qsizetype kMaxEntries = 200000;

// Measurements are kept at the reference size, so one entry serves every font size and scale.
struct MeasureKey {
    QString text;
    QString family;
    int weight;
    bool italic;
    int direction;
    // For line counts this holds the wrap width already converted to reference pixels and clamped
    // to between 1 and 1e7.
    double wrapWidth; // negative: natural width, otherwise a line count at this width
    bool estimated;   // measured without a font engine; never mixed with real measurements

    bool operator==(const MeasureKey&) const = default;
};

// Hashes every field that operator== compares, so equal keys always hash equally, as QHash
// requires.
size_t qHash(const MeasureKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.family, k.weight, k.italic, k.direction, k.wrapWidth, k.estimated);
}

struct Cache {
    QMutex mutex;
    QHash<MeasureKey, double> values;
};

// A function-local static, built on first use with thread-safe initialisation and shared by every
// thread.
Cache& cache() {
    static Cache instance;
    return instance;
}

// A plain QCoreApplication, or no application at all, gives false, because qobject_cast of a
// non-GUI or null instance yields nullptr.
bool haveFontEngine() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The \r\n pairs are collapsed first so they count as one break, not two. For example, "a\r\nb\r"
// becomes "a\nb\n" and splits into "a", "b" and "", so a trailing break yields a final empty
// paragraph.
QStringList paragraphsOf(const QString& text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : normalised) {
        if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'\n';
    }
    return normalised.split(u'\n');
}

QFont referenceFont(const NodeTextStyle& style) {
    NodeLayout::ensureFontsLoaded();
    QFont font(style.family);
    font.setPixelSize(kReferencePixelSize);
    // Weights are clamped to the 1..1000 range that QFont::Weight accepts; unhinted outlines keep
    // advances proportional to size instead of snapped to the pixel grid.
    font.setWeight(QFont::Weight(std::clamp(style.weight, 1, 1000)));
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QTextOption layoutOption(Qt::LayoutDirection direction, bool wrap) {
    QTextOption option;
    // Design metrics take advances from the font's outlines rather than screen-rounded widths; the
    // wrap mode breaks inside a word only when the word alone does not fit.
    option.setUseDesignMetrics(true);
    option.setTextDirection(direction);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// Both measurements below work at the reference size; callers scale.
double measureNaturalWidth(const QString& text, const NodeTextStyle& style, Qt::LayoutDirection direction) {
    const QFont font = referenceFont(style);
    double widest = 0;
    for (const QString& paragraph : paragraphsOf(text)) {
        // Empty paragraphs add no width, so text made only of line breaks measures 0.
        if (paragraph.isEmpty())
            continue;
        QTextLayout layout(paragraph, font);
        layout.setCacheEnabled(false);
        layout.setTextOption(layoutOption(direction, false));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            // A 1e7-wide line never wraps, so the single line holds the whole paragraph and its
            // natural width is the paragraph's width.
            line.setLineWidth(1e7);
            widest = std::max(widest, double(line.naturalTextWidth()));
        }
        layout.endLayout();
    }
    return widest;
}

int measureLineCount(const QString& text, const NodeTextStyle& style, Qt::LayoutDirection direction,
                     double wrapWidth) {
    const QFont font = referenceFont(style);
    int lines = 0;
    for (const QString& paragraph : paragraphsOf(text)) {
        // An empty paragraph still takes a line, so "a\n\nb" counts three.
        if (paragraph.isEmpty()) {
            ++lines;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setCacheEnabled(false);
        layout.setTextOption(layoutOption(direction, true));
        layout.beginLayout();
        int paragraphLines = 0;
        // createLine returns an invalid line once all the text is placed; each line gets its width
        // before the next one is created.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrapWidth);
            ++paragraphLines;
        }
        layout.endLayout();
        lines += std::max(paragraphLines, 1);
    }
    // Empty text splits into one empty paragraph, so it counts as 1.
    return std::max(lines, 1);
}

// Length-based stand-ins used only when no font engine exists.
double estimateNaturalWidth(const QString& text) {
    qsizetype longest = 0;
    for (const QString& paragraph : paragraphsOf(text))
        longest = std::max(longest, paragraph.size());
    // Each UTF-16 unit is taken as 0.6 em, i.e. 76.8 reference pixels; "hello" gives 384, which
    // becomes 48 at a 16 px font.
    return longest * kReferencePixelSize * 0.6;
}

int estimateLineCount(const QString& text, double wrapWidth) {
    // For example, a reference width of 400 fits floor(400 / 76.8) = 5 units, so a 12-unit
    // paragraph takes ceil(12 / 5) = 3 lines.
    const double perLine = std::max(1.0, std::floor(wrapWidth / (kReferencePixelSize * 0.6)));
    int lines = 0;
    for (const QString& paragraph : paragraphsOf(text))
        lines += std::max(1, int(std::ceil(paragraph.size() / perLine)));
    return std::max(lines, 1);
}

double scaledPixelSize(const NodeTextStyle& style, double textScale) {
    const double size = style.fontSize * textScale;
    // A zero, negative or NaN product falls back to the layout style's size, so callers never
    // scale by zero or divide by it.
    return std::isfinite(size) && size > 0 ? size : NodeLayout::layoutTextStyle().fontSize;
}

// The measurement runs with the lock released so that slow shaping does not block other threads;
// two threads may then measure the same key, and the later insert simply overwrites the earlier
// one.
double cachedOrMeasure(const MeasureKey& key, const auto& measure) {
    Cache& c = cache();
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.values.constFind(key);
        if (it != c.values.cend())
            return *it;
    }
    const double value = measure();
    QMutexLocker lock(&c.mutex);
    // Clearing before the insert keeps the size at most kMaxEntries.
    if (c.values.size() >= kMaxEntries)
        c.values.clear();
    c.values.insert(key, value);
    return value;
}

} // namespace

double TextMeasurer::naturalWidth(const QString& text, const NodeTextStyle& style, double textScale,
                                  Qt::LayoutDirection direction) {
    const double pixelSize = scaledPixelSize(style, textScale);
    const bool estimated = !haveFontEngine();
    // Here -1 marks a natural-width entry, and the pixel size is left out so that one entry serves
    // every size.
    const MeasureKey key{text, style.family, style.weight, style.italic, int(direction), -1, estimated};
    const double reference = cachedOrMeasure(key, [&] {
        return estimated ? estimateNaturalWidth(text) : measureNaturalWidth(text, style, direction);
    });
    // For example, 640 reference pixels at 128 become 80 at a 16 px font.
    return reference * pixelSize / kReferencePixelSize;
}

int TextMeasurer::lineCount(const QString& text, const NodeTextStyle& style, double textScale,
                            Qt::LayoutDirection direction, double wrapWidth) {
    const double pixelSize = scaledPixelSize(style, textScale);
    // For example, 200 px of wrap width at a 16 px font becomes 1600 reference pixels. A
    // non-finite result is capped at the 1e7 that natural width uses, and the floor of 1 keeps the
    // layout valid for zero or negative widths.
    double referenceWidth = wrapWidth * kReferencePixelSize / pixelSize;
    if (!std::isfinite(referenceWidth) || referenceWidth > 1e7)
        referenceWidth = 1e7;
    referenceWidth = std::max(referenceWidth, 1.0);
    const bool estimated = !haveFontEngine();
    const MeasureKey key{text,           style.family,   style.weight, style.italic,
                         int(direction), referenceWidth, estimated};
    // The count is stored as a double in the shared cache; small integers round-trip exactly.
    return int(cachedOrMeasure(key, [&] {
        return estimated ? estimateLineCount(text, referenceWidth)
                         : measureLineCount(text, style, direction, referenceWidth);
    }));
}

double TextMeasurer::lineHeight(const NodeTextStyle& style, double textScale) {
    return scaledPixelSize(style, textScale) * style.lineHeight;
}

void TextMeasurer::clearCache() {
    QMutexLocker lock(&cache().mutex);
    cache().values.clear();
}

qsizetype TextMeasurer::cacheSize() {
    QMutexLocker lock(&cache().mutex);
    return cache().values.size();
}
