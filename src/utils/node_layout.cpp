#include "utils/node_layout.h"

#include "utils/text_measurer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

double automaticWidth(const QString& text, Qt::LayoutDirection direction, double scale,
                      const NodeTextStyle& style) {
    const double width =
        TextMeasurer::naturalWidth(text, style, scale, direction) + NodeLayout::horizontalPadding;
    return std::clamp(width, NodeLayout::minWidth, NodeLayout::maxAutoWidth);
}

// Available text width inside a box; never below 1 so that tiny or damaged widths still lay out.
double textWidthFor(double width) {
    const double available = width - NodeLayout::horizontalPadding;
    return available >= 1 ? available : 1; // also catches NaN
}

double automaticHeight(const QString& text, Qt::LayoutDirection direction, double scale,
                       const NodeTextStyle& style, double width) {
    const int lines = TextMeasurer::lineCount(text, style, scale, direction, textWidthFor(width));
    const double height = lines * TextMeasurer::lineHeight(style, scale) + NodeLayout::verticalPadding;
    return std::max(height, NodeLayout::minHeight);
}

double textHeight(const QString& caption, Qt::LayoutDirection direction, double scale,
                  const NodeTextStyle& style, double width) {
    const int lines = std::min(TextMeasurer::lineCount(caption, style, scale, direction, textWidthFor(width)),
                               NodeLayout::maxCaptionLines);
    return lines * TextMeasurer::lineHeight(style, scale);
}

double automaticImageHeight(const QString& caption, Qt::LayoutDirection direction, double scale,
                            const NodeTextStyle& style, double width) {
    const double imageArea = std::max(NodeLayout::imageAreaRatio * width, NodeLayout::minImageArea);
    const double captionPart =
        caption.isEmpty() ? 0 : textHeight(caption, direction, scale, style, width) + NodeLayout::captionGap;
    const double height = imageArea + captionPart + NodeLayout::verticalPadding;
    // NaN widths (damaged files) end at the minimum rather than propagating.
    return height >= NodeLayout::minImageNodeHeight ? std::min(height, NodeLayout::maxImageHeight)
                                                    : NodeLayout::minImageNodeHeight;
}

// Sizes for the layout text style, looked up by the identity of the node's text buffer. Arrangements
// size every node of a map on every edit; hashing a pointer is far cheaper than hashing the text again.
// Each entry keeps its text alive, so while it exists no other string can own that buffer, and an
// owned QString buffer shared by two strings is never written to (it is copied first).
struct IdentityKey {
    const void* text;
    qsizetype length;
    double width;  // NaN when computed
    double height; // NaN when computed
    bool image;

    bool operator==(const IdentityKey& o) const {
        // Compares the sizes by bits, so that NaN markers match.
        return text == o.text && length == o.length && image == o.image &&
               std::memcmp(&width, &o.width, sizeof width) == 0 &&
               std::memcmp(&height, &o.height, sizeof height) == 0;
    }
};

size_t qHash(const IdentityKey& k, size_t seed = 0) {
    // Heap pointers share their low bits; a multiplicative mix spreads them over the buckets.
    quint64 h = quint64(quintptr(k.text)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return qHashMulti(seed, h, k.length, k.width, k.height, k.image);
}

struct IdentityEntry {
    QString pinned;
    QSizeF size;
};

struct IdentityCache {
    QMutex mutex;
    QHash<IdentityKey, IdentityEntry> entries;
};

IdentityCache& identityCache() {
    static IdentityCache cache;
    return cache;
}

constexpr qsizetype kMaxIdentityEntries = 200000;

ZarnNode withSize(const ZarnNode& node, std::optional<double> width) {
    ZarnNodeFields fields = node.fields();
    fields.width = width;
    fields.height.reset();
    return ZarnNode(std::move(fields));
}

} // namespace

void NodeLayout::ensureFontsLoaded() {
    static std::once_flag once;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return; // no font database yet; the next call with an application registers them
    std::call_once(once, [] {
        for (const char* file :
             {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf",
              ":/fonts/LiberationSans-Italic.ttf", ":/fonts/LiberationSans-BoldItalic.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    });
}

QSizeF NodeLayout::sizeFor(const ZarnNode& node, const QString& text, Qt::LayoutDirection direction,
                           double textScale, const NodeTextStyle& style) {
    const QString trimmed = text.trimmed();
    const QString measured = trimmed.isEmpty() ? QStringLiteral(" ") : trimmed;
    const bool image = node.hasImage();

    double width;
    if (node.width())
        width = *node.width();
    else if (image)
        width = imageNodeWidth;
    else
        width = automaticWidth(measured, direction, textScale, style);

    double height;
    if (node.height())
        height = *node.height();
    else if (image)
        height = automaticImageHeight(node.text().trimmed(), direction, textScale, style, width);
    else
        height = automaticHeight(measured, direction, textScale, style, width);

    return {width, height};
}

QSizeF NodeLayout::sizeFor(const ZarnNode& node) {
    const QString& text = node.text();
    if (!text.data_ptr().isMutable()) // literal, raw or empty data: no owned buffer to pin
        return sizeFor(node, text, Qt::LeftToRight, 1.0, layoutTextStyle());
    const IdentityKey key{text.constData(), text.size(), node.width().value_or(qQNaN()),
                          node.height().value_or(qQNaN()), node.hasImage()};
    IdentityCache& cache = identityCache();
    {
        QMutexLocker lock(&cache.mutex);
        const auto it = cache.entries.constFind(key);
        if (it != cache.entries.cend())
            return it->size;
    }
    const QSizeF size = sizeFor(node, text, Qt::LeftToRight, 1.0, layoutTextStyle());
    QMutexLocker lock(&cache.mutex);
    if (cache.entries.size() >= kMaxIdentityEntries)
        cache.entries.clear();
    cache.entries.insert(key, {text, size});
    return size;
}

QSizeF NodeLayout::enlargedSizeFor(const ZarnNode& node, const QString& text, Qt::LayoutDirection direction,
                                   double textScale, const NodeTextStyle& style) {
    const QSizeF base = sizeFor(node, text, direction, textScale, style);
    const QSizeF automatic = sizeFor(withSize(node, std::nullopt), text, direction, textScale, style);
    const double width = std::max(base.width(), automatic.width());
    const double heightForWidth = sizeFor(withSize(node, width), text, direction, textScale, style).height();
    return {width, std::max(base.height(), heightForWidth)};
}

void NodeLayout::clearCaches() {
    {
        QMutexLocker lock(&identityCache().mutex);
        identityCache().entries.clear();
    }
    TextMeasurer::clearCache();
}
