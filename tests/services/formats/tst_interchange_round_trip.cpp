/*
 * Round-trip tests: maps are exported and read back, and their normalised dumps must agree. Seeded
 * random maps go through FreeMind and Markdown, clean random maps go through OPML, and every
 * corpus file goes through all three. randomMap grows maps from the text pieces in kPieces
 * according to a Shape. normalisedDump makes arrow order and repeats irrelevant. asOpmlKeepsIt
 * builds the map an OPML import is expected to give back, which the corpus OPML rows compare
 * against.
 */
#include "interchange_dump.h"
#include "l10n/app_localizations.h"
#include "models/ids.h"
#include "services/formats/freemind_format.h"
#include "services/formats/interchange_service.h"
#include "services/formats/markdown_format.h"
#include "services/formats/opml_export.h"
#include "services/formats/opml_import_service.h"
#include "support/corpus.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Pieces of text from every class a label may hold: letters with and without accents, digits, each
// ASCII punctuation mark (Markdown and XML markup among them), spaces and tabs inside and at the
// edges, line breaks, other scripts, emoji outside the basic plane, right-to-left text, and lookalikes
// of markup and references.
const QStringList kPieces = {
    QStringLiteral("Alpha"),
    QStringLiteral("été"),
    QStringLiteral("42"),
    QStringLiteral("3.14"),
    QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"),
    QStringLiteral("**not bold**"),
    QStringLiteral("_x_"),
    QStringLiteral("[a](b)"),
    QStringLiteral("<br>"),
    QStringLiteral("&amp;"),
    QStringLiteral("&#32;"),
    QStringLiteral("# heading"),
    QStringLiteral("- item"),
    QStringLiteral("1. one"),
    QStringLiteral("> quote"),
    QStringLiteral("```"),
    QStringLiteral("---"),
    QStringLiteral("  "),
    QStringLiteral("\t"),
    QStringLiteral("\n"),
    QStringLiteral("中文"),
    QStringLiteral("😀👍🏽"),
    QStringLiteral("שלום"),
    QStringLiteral("<!-- markmap: fold -->"),
    QStringLiteral("snake_case"),
    QStringLiteral("C#"),
    QStringLiteral(" "),
    QStringLiteral("\u00A0"),
};

// Joins zero to four random pieces. With clean set, the text goes through the OPML cleaning, and
// an empty result is replaced by "Idea n", so clean texts are never empty.
QString randomText(QRandomGenerator& random, bool clean) {
    QString text;
    const int count = random.bounded(0, 5);
    for (int i = 0; i < count; ++i)
        text += kPieces[random.bounded(int(kPieces.size()))];
    if (clean) {
        // What the OPML import keeps as it stands: trimmed lines, single spaces, something to read.
        text = OpmlImportService::cleanText(text);
        if (text.isEmpty())
            text = QStringLiteral("Idea %1").arg(random.bounded(1000));
    }
    return text;
}

// nodes is the node count, and maxChildren is the cap the parent choice tries to keep. freeNodes
// lets some nodes start free trees, and clean passes texts through the OPML cleaning.
struct Shape {
    int nodes;
    int maxChildren;
    bool freeNodes;
    bool clean;
};

// A random map: a tree grown node by node under random parents (deep when maxChildren is 1, wide when
// it is large), some free trees, notes (some empty), links, folded branches, style ranges and arrows.
ZarnMap randomMap(quint32 seed, const Shape& shape) {
    // Every random choice comes from this generator, so a seed repeats the same texts, positions,
    // folds and shape.
    QRandomGenerator random(seed);
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    QList<int> childCount;
    for (int i = 0; i < shape.nodes; ++i) {
        ZarnNodeFields fields;
        fields.id = newZarnId();
        fields.text = randomText(random, shape.clean);
        fields.colorIndex = random.bounded(6);
        fields.positionX = random.bounded(-2000, 2000);
        fields.positionY = random.bounded(-2000, 2000);
        // One node in four is folded.
        fields.isCollapsed = random.bounded(4) == 0;
        // A value of 0 gives no notes and 1 gives an empty string. A value of 2 or 3 gives two
        // random texts around fixed lines, which include a blank line.
        const int notes = random.bounded(4);
        if (notes == 1)
            fields.notes = QString();
        else if (notes >= 2)
            fields.notes = randomText(random, shape.clean) + QStringLiteral("\nline two\n\n") +
                           randomText(random, shape.clean);
        // The address mixes a space, parentheses, "&" and angle brackets with characters that need
        // escaping in XML and Markdown. It is numbered by node index.
        if (random.bounded(3) == 0)
            fields.link = QStringLiteral("https://example.org/a b(c)?q=%1&x=<y>").arg(i);
        // One non-empty text in three gets a single bold range over all of it.
        if (!fields.text.isEmpty() && random.bounded(3) == 0)
            fields.textStyles = {ZarnTextStyleRange(0, int(fields.text.size()), std::nullopt, true)};
        // Node 0 is always the root. With freeNodes, each later node has a one-in-eight chance to
        // start a free tree instead of getting a parent.
        if (i > 0 && !(shape.freeNodes && random.bounded(8) == 0)) {
            int parent = random.bounded(i);
            // A full parent is replaced by the nearest earlier nodes, i-1 then i-2 and so on,
            // clamped at 0, for up to eight tries. For i = 3 the candidates are 2, 1, 0, 0. After
            // the last try the candidate is used as it stands.
            for (int tries = 0; tries < 8 && childCount[parent] >= shape.maxChildren; ++tries)
                parent = i - 1 - tries < 0 ? 0 : i - 1 - tries;
            fields.parentId = nodes[parent].id();
            ++childCount[parent];
            edges.append(ZarnEdge(newZarnId(), nodes[parent].id(), fields.id));
        }
        // childCount stays indexed like nodes, so a node's own slot exists before any later node
        // picks it as parent.
        childCount.append(0);
        nodes.append(ZarnNode(std::move(fields)));
    }
    // At most one arrow per ordered pair, as in every map the program keeps.
    QSet<std::pair<int, int>> pairs;
    // There are nodes/4 attempts, and self-arrows and repeated pairs are skipped. The comma
    // expression records the pair only once both checks pass. Half the arrows get a clean caption.
    for (int k = 0; k < shape.nodes / 4; ++k) {
        const int from = random.bounded(shape.nodes), to = random.bounded(shape.nodes);
        if (from != to && !pairs.contains({from, to}) && (pairs.insert({from, to}), true))
            edges.append(ZarnEdge(newZarnId(), nodes[from].id(), nodes[to].id(), true,
                                  random.bounded(2) ? randomText(random, true) : QString()));
    }
    // The first node is the root.
    return ZarnMap({.id = newZarnId(),
                    .title = QStringLiteral("Random"),
                    .nodes = nodes,
                    .edges = edges,
                    .rootNodeId = nodes.first().id()});
}

// Arrows compared as a set: the files keep them, not their order or repeats.
QStringList normalisedDump(const ZarnMap& map) {
    // Tree lines keep their order, and the arrow lines, starting with U+21E2, are moved to the end
    // sorted and without duplicates.
    QStringList lines = interchangeDump(map);
    QStringList tree, arrows;
    for (const QString& line : std::as_const(lines))
        (line.startsWith(QChar(0x21E2)) ? arrows : tree).append(line);
    arrows.sort();
    arrows.removeDuplicates();
    return tree + arrows;
}

// The real files of other editors (every one the corpus holds), by path below it.
QStringList corpusFiles() {
    // Paths are collected from the mm, xmind and md folders in that order, sorted by name within
    // each. A missing folder adds nothing.
    const QString root = corpusPath(QStringLiteral("interchange"));
    QStringList files;
    for (const QString& folder : {QStringLiteral("mm"), QStringLiteral("xmind"), QStringLiteral("md")}) {
        for (const QString& name : QDir(root + u'/' + folder).entryList(QDir::Files, QDir::Name))
            files.append(root + u'/' + folder + u'/' + name);
    }
    return files;
}

// What an OPML import gives back of a map: cleaned texts and notes, folds only on branches, free trees as
// branches of the root after its own, unlabelled leaves left out and unlabelled parents named "Idea", no
// arrows.
ZarnMap asOpmlKeepsIt(const ZarnMap& map) {
    // forest.tops lists the top node of each tree, the root's tree first, and forest.children
    // lists child indices per node index.
    const interchange::Forest forest = interchange::forestOf(map);
    const QList<ZarnNode>& nodes = map.nodes();
    QList<bool> kept(nodes.size(), false);
    QList<int> order; // parents first
    // A depth-first walk with an explicit stack records every node after its parent.
    for (const int top : forest.tops) {
        QList<int> stack{top};
        while (!stack.isEmpty()) {
            const int index = stack.takeLast();
            order.append(index);
            for (const int child : forest.children[index])
                stack.append(child);
        }
    }
    // Walking the order backwards handles children before parents, so keeping spreads upward. An
    // unlabelled leaf is dropped, while an unlabelled parent of a labelled child is kept and later
    // named "Idea".
    for (qsizetype k = order.size() - 1; k >= 0; --k) {
        const int index = order[k];
        kept[index] = kept[index] || !OpmlImportService::cleanText(nodes[index].text()).isEmpty();
        for (const int child : forest.children[index])
            kept[index] = kept[index] || kept[child];
    }
    QList<ZarnNode> result, frees;
    for (int index = 0; index < int(nodes.size()); ++index) {
        // The root's top is kept even when nothing in its tree is.
        if (!kept[index] && index != forest.tops.first())
            continue;
        ZarnNodeFields fields = nodes[index].fields();
        fields.text = OpmlImportService::cleanText(fields.text);
        if (fields.text.isEmpty())
            fields.text = systemL10n().outlineUnlabelledIdea();
        const QString notes = OpmlImportService::cleanText(fields.notes.value_or(QString()));
        fields.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
        fields.isCollapsed = fields.isCollapsed && !forest.children[index].isEmpty();
        // Free tops become children of the root and are appended after all other nodes, matching
        // their place after the root's own branches.
        const bool free = forest.tops.contains(index) && index != forest.tops.first();
        if (free)
            fields.parentId = map.rootNodeId();
        (free ? frees : result).append(ZarnNode(std::move(fields)));
    }
    QList<ZarnEdge> edges = map.edges();
    // Only reference edges, the arrows, are removed, since OPML carries none.
    edges.removeIf([](const ZarnEdge& edge) { return edge.isReference(); });
    return map.copyWith({.nodes = result + frees, .edges = edges});
}

} // namespace

class TstInterchangeRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void throughTheFormats_data();
    void throughTheFormats();
    void opmlKeepsTheTreeBelowTheRoot_data();
    void opmlKeepsTheTreeBelowTheRoot();
    void corpusFilesThroughTheFormats_data();
    void corpusFilesThroughTheFormats();
};

// Each format gets twelve mixed rows of 40 nodes with at most 6 children, plus a 300-deep chain, a
// 400-wide fan and a single node.
void TstInterchangeRoundTrip::throughTheFormats_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("maxChildren");
    const QList<std::pair<const char*, int>> formats = {
        {"mm", int(InterchangeService::ExportFormat::freeMind)},
        {"md", int(InterchangeService::ExportFormat::markdown)}};
    for (const auto& [name, format] : formats) {
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::addRow("%s mixed %u", name, seed) << format << seed << 40 << 6;
        QTest::addRow("%s deep", name) << format << 7u << 300 << 1;
        QTest::addRow("%s wide", name) << format << 8u << 400 << 400;
        QTest::addRow("%s single node", name) << format << 9u << 1 << 1;
    }
}

void TstInterchangeRoundTrip::throughTheFormats() {
    QFETCH(int, format);
    QFETCH(quint32, seed);
    QFETCH(int, nodes);
    QFETCH(int, maxChildren);
    // These maps have free trees and raw texts with markup, whitespace and entity lookalikes.
    const ZarnMap original = randomMap(seed, {nodes, maxChildren, true, false});
    const auto kind = InterchangeService::ExportFormat(format);
    const QByteArray bytes = InterchangeService::encode(original, kind);
    const QString name = kind == InterchangeService::ExportFormat::freeMind ? QStringLiteral("talk.mm")
                                                                            : QStringLiteral("talk.md");
    const ImportedMaps back = InterchangeService::parse(bytes, name);
    QStringList expected = normalisedDump(original), actual = normalisedDump(back.map);
    // Markdown has no arrows.
    if (kind == InterchangeService::ExportFormat::markdown)
        expected.removeIf([](const QString& line) { return line.startsWith(QChar(0x21E2)); });
    // Finds the first differing index and prints up to twelve lines of each side from there,
    // followed by the first 3000 bytes of the export.
    if (expected != actual) {
        qsizetype i = 0;
        while (expected.value(i) == actual.value(i))
            ++i;
        QFAIL(qPrintable(QStringLiteral("from line %1:\n  want %2\n  got  %3\n%4")
                             .arg(i)
                             .arg(expected.mid(i, 12).join(QStringLiteral("\n       ")),
                                  actual.mid(i, 12).join(QStringLiteral("\n       ")),
                                  QString::fromUtf8(bytes.left(3000)))));
    }
    QCOMPARE(back.map.nodes().size(), original.nodes().size());
}

void TstInterchangeRoundTrip::opmlKeepsTheTreeBelowTheRoot_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("maxChildren");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("mixed %u", seed) << seed << 40 << 6;
    QTest::newRow("deep") << 21u << 300 << 1;
    QTest::newRow("wide") << 22u << 400 << 400;
}

void TstInterchangeRoundTrip::opmlKeepsTheTreeBelowTheRoot() {
    QFETCH(quint32, seed);
    QFETCH(int, nodes);
    QFETCH(int, maxChildren);
    // The OPML import keeps cleaned labels, names the root after the title and gives it the title as its
    // notes, and has no free nodes or arrows: the rest comes back as it was.
    // A leaf has nothing to fold, and OPML keeps folds only for outlines with children.
    ZarnMap original = randomMap(seed, {nodes, maxChildren, false, true});
    // Leaves lose their fold first, as OPML keeps folds only on outlines with children.
    QList<ZarnNode> unfolded;
    for (const ZarnNode& node : original.nodes()) {
        ZarnNodeFields fields = node.fields();
        fields.isCollapsed = fields.isCollapsed && !original.childrenOf(node.id()).isEmpty();
        unfolded.append(ZarnNode(std::move(fields)));
    }
    original = original.copyWith({.nodes = unfolded});
    const ZarnMap back = OpmlImportService::parseOpml(opml_export::encode(original), QStringLiteral("x"));
    QStringList expected = normalisedDump(original), actual = normalisedDump(back);
    // Keeps only the lines starting with a space, the nodes below the root, so the root line and
    // free-tree lines are out of the comparison.
    const auto tree = [](QStringList lines) {
        lines.removeIf(
            [](const QString& line) { return !line.startsWith(u' ') || line.startsWith(QChar(0x21E2)); });
        return lines;
    };
    QCOMPARE(tree(actual), tree(expected));
    // The root's label is checked on its own.
    QCOMPARE(back.nodeById(back.rootNodeId())->text(), original.nodes().first().text());
}

// What another editor's file gave comes back the same through each of our exports and an import.
void TstInterchangeRoundTrip::corpusFilesThroughTheFormats_data() {
    // Each corpus file gets one row per format, named by its folder and file name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("format");
    const QStringList files = corpusFiles();
    if (files.isEmpty())
        QSKIP("corpus not available");
    for (const QString& path : files) {
        for (const char* format : {"mm", "md", "opml"})
            QTest::addRow("%s %s", qPrintable(path.section(u'/', -2)), format)
                << path << QString::fromLatin1(format);
    }
}

void TstInterchangeRoundTrip::corpusFilesThroughTheFormats() {
    QFETCH(QString, path);
    QFETCH(QString, format);
    QFile file(path);
    // The corpus files are read straight from disk by the paths collected above.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ZarnMap imported = InterchangeService::parse(file.readAll(), path.section(u'/', -1)).map;
    QStringList expected, actual;
    if (format == QLatin1String("opml")) {
        // The first line, the root, is dropped from both sides, and the root's label is compared
        // after cleaning instead.
        const ZarnMap back = OpmlImportService::parseOpml(opml_export::encode(imported), QStringLiteral("x"));
        expected = normalisedDump(asOpmlKeepsIt(imported)).mid(1);
        actual = normalisedDump(back).mid(1);
        QCOMPARE(back.nodeById(back.rootNodeId())->text(),
                 OpmlImportService::cleanText(imported.nodeById(imported.rootNodeId())->text()));
    } else {
        const auto kind = format == QLatin1String("mm") ? InterchangeService::ExportFormat::freeMind
                                                        : InterchangeService::ExportFormat::markdown;
        const QByteArray bytes = InterchangeService::encode(imported, kind);
        expected = normalisedDump(imported);
        actual = normalisedDump(InterchangeService::parse(bytes, QStringLiteral("talk.") + format).map);
        // Markdown has no arrows.
        if (kind == InterchangeService::ExportFormat::markdown)
            expected.removeIf([](const QString& line) { return line.startsWith(QChar(0x21E2)); });
    }
    // The comparison runs to the longer list, and value gives an empty string past the end, so a
    // missing or extra line fails at its index.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        QVERIFY2(expected.value(i) == actual.value(i),
                 qPrintable(QStringLiteral("line %1:\n  want %2\n  got  %3")
                                .arg(i)
                                .arg(expected.value(i), actual.value(i))));
}

// A QGuiApplication exists before QTest::qExec runs the slots.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TstInterchangeRoundTrip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interchange_round_trip.moc"
