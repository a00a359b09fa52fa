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
#include <utility>
#include <vector>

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

    static IdentityKey of(const ZarnNode& node) {
        return {node.text().constData(), node.text().size(), node.width().value_or(qQNaN()),
                node.height().value_or(qQNaN()), node.hasImage()};
    }
    bool operator==(const IdentityKey& o) const {
        // Compares the sizes by bits, so that NaN markers match.
        return text == o.text && length == o.length && image == o.image &&
               std::memcmp(&width, &o.width, sizeof width) == 0 &&
               std::memcmp(&height, &o.height, sizeof height) == 0;
    }
};

size_t hashOf(const IdentityKey& k) {
    // Heap pointers share their low bits; a multiplicative mix spreads them over the slots.
    quint64 h = quint64(quintptr(k.text)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return qHashMulti(0, h, k.length, k.width, k.height, k.image);
}

constexpr qsizetype kMaxIdentityEntries = 200000;

// Open addressing over one flat array: a look-up reads one or two cache lines, where a node-based
// table reads several scattered ones, and an arrangement looks up every node of the map.
class IdentityCache {
public:
    const QSizeF* find(const IdentityKey& key) const {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = hashOf(key) & mask();; i = (i + 1) & mask()) {
            const Slot& slot = m_slots[i];
            if (!slot.key.text)
                return nullptr;
            if (slot.key == key)
                return &slot.size;
        }
    }

    void insert(const IdentityKey& key, const QString& text, QSizeF size) {
        if (find(key))
            return; // measured meanwhile by another thread
        if (m_pinned.size() >= size_t(kMaxIdentityEntries))
            clear();
        if ((m_pinned.size() + 1) * 2 > m_slots.size())
            grow();
        place({key, size});
        m_pinned.push_back(text);
    }

    void clear() {
        m_slots.clear();
        m_pinned.clear();
    }

    QMutex mutex;

private:
    struct Slot {
        IdentityKey key{}; // text null: empty
        QSizeF size;
    };

    size_t mask() const { return m_slots.size() - 1; }

    void place(const Slot& entry) {
        size_t i = hashOf(entry.key) & mask();
        while (m_slots[i].key.text)
            i = (i + 1) & mask();
        m_slots[i] = entry;
    }

    void grow() {
        const size_t length = std::max<size_t>(1024, m_slots.size() * 2);
        const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(length));
        for (const Slot& slot : old) {
            if (slot.key.text)
                place(slot);
        }
    }

    std::vector<Slot> m_slots; // a power of two long, at most half full
    std::vector<QString> m_pinned;
};

IdentityCache& identityCache() {
    static IdentityCache cache;
    return cache;
}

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
    QSizeF size;
    sizesFor(std::span(&node, 1), std::span(&size, 1));
    return size;
}

void NodeLayout::sizesFor(std::span<const ZarnNode> nodes, std::span<QSizeF> sizes) {
    // One pass under the lock finds what is known; the rest is measured outside it, so other threads
    // are not held up by text shaping, and remembered in a second pass.
    std::vector<size_t> missing;
    IdentityCache& cache = identityCache();
    {
        QMutexLocker lock(&cache.mutex);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const QString& text = nodes[i].text();
            const QSizeF* known =
                text.data_ptr().isMutable() ? cache.find(IdentityKey::of(nodes[i])) : nullptr;
            if (known)
                sizes[i] = *known;
            else
                missing.push_back(i);
        }
    }
    if (missing.empty())
        return;
    for (size_t i : missing)
        sizes[i] = sizeFor(nodes[i], nodes[i].text(), Qt::LeftToRight, 1.0, layoutTextStyle());
    QMutexLocker lock(&cache.mutex);
    for (size_t i : missing) {
        const QString& text = nodes[i].text();
        if (text.data_ptr().isMutable()) // literal, raw or empty data: no owned buffer to pin
            cache.insert(IdentityKey::of(nodes[i]), text, sizes[i]);
    }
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
        identityCache().clear();
    }
    TextMeasurer::clearCache();
}
