#pragma once

#include "models/zarn_node.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <list>
#include <optional>

// How a decoded picture is fitted to the pixel size asked for.
enum class PictureFit {
    Stretch, // exactly the size asked for, proportions ignored
    Cover,   // proportions kept, at least as large as the size on both sides (never enlarged)
    Contain, // proportions kept, at most as large as the size on both sides (never enlarged)
};

// Node pictures decoded from their base64 text once and kept, keyed by node id, the identity of the
// picture data and the size asked for. Bounded by the bytes of the images held (least recently used
// go first). Pictures that do not decode are remembered too, as null images, so bad data is not
// decoded again on every paint. Thread-safe: exports decode off the UI thread.
class PictureCache {
public:
    static constexpr qint64 defaultMaxBytes = qint64(96) << 20;
    // Decoding refuses pictures that would need more than this many pixels at the size decoded.
    static constexpr qint64 maxDecodedPixels = qint64(64) << 20;

    explicit PictureCache(qint64 maxBytes = defaultMaxBytes);

    // The one cache shared by the canvas views.
    static PictureCache& shared();

    // The node's picture fitted to `pixels` (an empty size: the picture's own size, within the pixel
    // limit). Null when the node has no picture or it does not decode.
    QImage picture(const ZarnNode& node, const QSize& pixels, PictureFit fit);

    // Decodes without caching. Surrounding white space is ignored; text that is not base64 or bytes
    // that are no picture give a null image. Large pictures are decoded straight to a smaller size
    // when the codec can, and refused when they would exceed `maxDecodedPixels`.
    static QImage decode(const std::optional<QByteArray>& base64, const QSize& pixels, PictureFit fit);

    // Drops the entries of one node (a node that left the map), or all of them.
    void forget(const QString& nodeId);
    void clear();

    qint64 bytesHeld() const;
    qsizetype count() const;

private:
    struct Key {
        QString nodeId;
        const char* data; // identity of the picture text, kept alive by the entry
        qsizetype length;
        QSize pixels;
        PictureFit fit;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);
    struct Entry {
        QByteArray pinned; // keeps `data` from being reused by another buffer
        QImage image;
        qint64 bytes = 0;
        std::list<Key>::iterator lru;
    };

    void evictLocked();

    mutable QMutex m_mutex;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    QHash<Key, Entry> m_entries;
    std::list<Key> m_lru; // most recent first
};
