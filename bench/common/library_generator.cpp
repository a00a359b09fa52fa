/*
 * Generates libraries of synthetic maps for the storage benchmarks from fixed-seed
 * QRandomGenerator instances, so the output repeats between runs. textMap builds one map: numbered
 * ids, a random tree in which each node hangs off an earlier node, and notes, links and text
 * styles on every third, seventh and fourth node. pictureLibrary adds shared base64 payloads to
 * two nodes of each map and attaches one document to each map. textLibrary derives the node count
 * from the bytes wanted. Each library draws everything from one generator, so the order of the
 * calls fixes the content.
 */
#include "common/library_generator.h"

#include <QRandomGenerator>
#include <iterator>

namespace {

QDateTime date(int dayOffset) {
    // A fixed base day and a fixed time of day keep timestamps identical between runs.
    return QDateTime(QDate(2024, 1, 1).addDays(dayOffset), QTime(9, 30, 15, 250));
}

QByteArray randomBase64(QRandomGenerator& random, qsizetype bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    // fillRange fills bytes / 4 words. Every size passed here is a multiple of four, so every byte
    // is set.
    random.fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toBase64();
}

QString sentence(QRandomGenerator& random, int words) {
    static const char* const kWords[] = {"talk",  "idea",    "slide", "audience", "question", "example",
                                         "story", "results", "plan",  "énergie",  "budget",   "timeline"};
    QString text;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        // bounded picks an index from 0 to 11 over the table. fromUtf8 keeps the accented word
        // intact.
        text += QString::fromUtf8(kWords[random.bounded(int(std::size(kWords)))]);
    }
    return text;
}

ZarnMap textMap(QRandomGenerator& random, int index, int nodeCount) {
    ZarnMapFields f;
    // The index is zero-padded to six digits, so index 42 gives map-000042.
    f.id = QStringLiteral("map-%1").arg(index, 6, 10, QLatin1Char('0'));
    f.title = QStringLiteral("Talk %1: %2").arg(index).arg(sentence(random, 3));
    f.createdAt = date(index % 300);
    f.updatedAt = date(index % 300 + 1);
    f.tags = {QStringLiteral("course"), QStringLiteral("tag %1").arg(index % 7)};
    // The root is node n0, the only node left without a parent.
    f.rootNodeId = f.id + QStringLiteral("-n0");
    for (int n = 0; n < nodeCount; ++n) {
        const QString id = QStringLiteral("%1-n%2").arg(f.id).arg(n);
        const QString text = sentence(random, 4 + random.bounded(12));
        // bounded(2000) gives 0..1999, so X falls in 900..2899 and Y in 400..2399.
        ZarnNodeFields node{.id = id,
                            .text = text,
                            .positionX = 1900.0 + random.bounded(2000) - 1000,
                            .positionY = 1400.0 + random.bounded(2000) - 1000,
                            .colorIndex = n % 6};
        if (n > 0) {
            // bounded(n) picks one of nodes 0..n-1. The parent therefore already exists, and the
            // edges form a tree rooted at n0.
            const QString parent = QStringLiteral("%1-n%2").arg(f.id).arg(random.bounded(n));
            node.parentId = parent;
            f.edges.append(ZarnEdge(QStringLiteral("%1-e%2").arg(f.id).arg(n), parent, id));
        }
        if (n % 3 == 0)
            node.notes = sentence(random, 30);
        if (n % 7 == 0)
            node.link = QStringLiteral("https://example.org/talk/%1/%2").arg(index).arg(n);
        // Every fourth node gets two style ranges, and the second one runs to the text's length.
        if (n % 4 == 0)
            node.textStyles = {ZarnTextStyleRange(0, 4, std::nullopt, true),
                               ZarnTextStyleRange(5, int(text.size()), 18.0, false, true)};
        f.nodes.append(ZarnNode(std::move(node)));
    }
    return ZarnMap(std::move(f));
}

} // namespace

QList<ZarnMap> LibraryGenerator::pictureLibrary(qint64 totalBytes) {
    // The fixed seed makes the payloads and maps repeat between runs.
    QRandomGenerator random(42);
    // A few payloads shared between maps: the file is large, the generator's memory is not.
    const QList<QByteArray> pictures = {randomBase64(random, 450'000), randomBase64(random, 380'000),
                                        randomBase64(random, 520'000)};
    const QByteArray document = randomBase64(random, 1'100'000);
    constexpr qint64 kBytesPerMap = 2'700'000;
    QList<ZarnMap> maps;
    // A new map starts while the bytes so far stay below the target, so the total rounds up. For
    // example, 6,000,000 bytes give maps 0, 1 and 2, while 0 bytes give none.
    for (int index = 0; qint64(index) * kBytesPerMap < totalBytes; ++index) {
        ZarnMap map = textMap(random, index, 20);
        QList<ZarnNode> nodes = map.nodes();
        // Nodes 1 and 2 each take one of the three shared payloads, rotated by map index. Map 0,
        // for instance, takes payloads 1 and 2. Each map from textMap here has 20 nodes, so both
        // indices exist.
        for (int n = 1; n <= 2; ++n)
            nodes[n] = nodes[n].copyWith({.imageData = pictures[(index + n) % pictures.size()],
                                          .imageMimeType = QStringLiteral("image/png"),
                                          .imageName = QStringLiteral("picture-%1.png").arg(n)});
        const ReferenceDocument attached({.id = map.id() + QStringLiteral("-doc"),
                                          .name = QStringLiteral("handout.pdf"),
                                          .mimeType = QStringLiteral("application/pdf"),
                                          .data = document,
                                          .addedAt = date(index)});
        // copyWith swaps in the picture nodes and the single attached document.
        maps.append(map.copyWith({.nodes = nodes, .referenceDocuments = QList<ReferenceDocument>{attached}}));
    }
    return maps;
}

QList<ZarnMap> LibraryGenerator::textLibrary(int mapCount, qint64 bytesPerMap) {
    // This uses a different fixed seed from pictureLibrary, and one generator serves every map in
    // order.
    QRandomGenerator random(7);
    // A node with its edge takes about 1 KB of indented JSON.
    const int nodeCount = std::max(1, int(bytesPerMap / 1000));
    QList<ZarnMap> maps;
    maps.reserve(mapCount);
    for (int index = 0; index < mapCount; ++index)
        maps.append(textMap(random, index, nodeCount));
    return maps;
}
