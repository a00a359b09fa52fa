/*
 * Checks how ZarnMap, ZarnNode and ReferenceDocument are written to and read from JSON. It covers
 * key order and null output, round trips that keep "absent" apart from "empty", and the fallbacks
 * used for missing or malformed values. Read failures are checked through JsonReadError messages.
 * The file also tests iso_date parsing and formatting, copyWith clearing flags, node lookups and
 * the form of new ids. Most tests build a map with MapBuilder, write it, and compare text or read
 * it back.
 */
#include "models/ids.h"
#include "models/iso_date.h"
#include "models/zarn_map.h"
#include "support/map_builder.h"

#include <QRegularExpression>
#include <QTest>

class TstZarnMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compact output, from the false argument, lists every key in a fixed order, even unset
    // optionals as null. The whole number 5 is written as 5.0 because positions are reals, and the
    // style range writes every one of its fields.
    void nodeWritesAllKeysInOrder() {
        const ZarnNode node({.id = "n", .text = "Hi", .positionX = 5, .positionY = -2.5, .colorIndex = 3,
                             .textStyles = {ZarnTextStyleRange(0, 2, std::nullopt, true)}});
        const QByteArray json = json::writeToBytes([&](JsonSink& s) { node.toJson(s); }, false);
        QCOMPARE(json, QByteArray(R"({"id":"n","text":"Hi","positionX":5.0,"positionY":-2.5,"colorIndex":3,)"
                                  R"("isCollapsed":false,"width":null,"height":null,"notes":null,"link":null,)"
                                  R"("imageData":null,"imageMimeType":null,"imageName":null,"parentId":null,)"
                                  R"("manualOffsetX":0.0,"manualOffsetY":0.0,"textStyles":[{"start":0,"end":2,)"
                                  R"("fontSize":null,"bold":true,"italic":false,"underline":false}]})"));
    }

    // Nodes come back in builder order: root r, then a, then b. Node 0 never had notes, so they
    // stay absent, while node 2's empty notes stay an empty string. Comparing the two writes also
    // proves that no field is added or dropped on reading.
    void mapRoundTripKeepsAbsentFieldsAbsent() {
        const ZarnMap map = MapBuilder("m", "Talk")
                                .root("r", "Theme")
                                .child("a", "r", "Left")
                                .node({.id = "b", .notes = QString(""), .imageData = QByteArray("QUJD")})
                                .reference("x", "a", "b", "see")
                                .tags({"a", "b"})
                                .build();
        const ZarnMap back = ZarnMap::fromJsonBytes(map.toJsonBytes());
        QCOMPARE(back.toJsonBytes(), map.toJsonBytes());
        QVERIFY(!back.nodes()[0].notes().has_value());
        QCOMPARE(back.nodes()[2].notes(), std::optional<QString>(QString("")));
        QVERIFY(back.nodes()[2].hasImage());
        QVERIFY(!back.toJsonBytes().contains("deletedAt"));
    }

    void trashedMapWritesDeletedAt() {
        // A local time is written with milliseconds and no zone suffix.
        const ZarnMap map = MapBuilder().root("r").trashed(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 7))).build();
        QVERIFY(map.toJsonBytes(false).contains(R"("deletedAt":"2024-02-03T04:05:06.007")"));
        QVERIFY(!map.copyWith({.clearDeletedAt = true}).toJsonBytes().contains("deletedAt"));
        // When both are given, clearDeletedAt wins over a new deletedAt.
        QVERIFY(!map.copyWith({.deletedAt = QDateTime::currentDateTime(), .clearDeletedAt = true}).isTrashed());
    }

    void readingFallbacks_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("tags");
        // A missing title and a null title both read as the fallback "Sans titre".
        QTest::newRow("no title") << QByteArray(R"({"id":"m","rootNodeId":"r"})") << "Sans titre" << QStringList();
        QTest::newRow("null title") << QByteArray(R"({"id":"m","title":null,"rootNodeId":"r"})") << "Sans titre"
                                    << QStringList();
        // In the tag list, " b" is trimmed to "b", the number 3 and the empty string are dropped,
        // the repeated "b" is kept once, and the rest come out in tag order.
        QTest::newRow("tags normalised")
            << QByteArray(R"({"id":"m","title":"T","rootNodeId":"r","tags":[" b","A",3,"","a","b"]})") << "T"
            << QStringList{"A", "a", "b"};
        // Unknown keys, even ones holding nested values, are skipped without an error.
        QTest::newRow("unknown keys") << QByteArray(R"({"id":"m","title":"T","rootNodeId":"r","extra":[1,{}]})")
                                      << "T" << QStringList();
    }
    void readingFallbacks() {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QStringList, tags);
        const ZarnMap map = ZarnMap::fromJsonBytes(json);
        QCOMPARE(map.title(), title);
        QStringList got = map.tags();
        // "A" and "a" are equal in the tag order: either order is right.
        if (got == QStringList{"a", "A", "b"})
            got = QStringList{"A", "a", "b"};
        QCOMPARE(got, tags);
    }

    void readingFailures_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        // Each malformed input must throw JsonReadError whose message names the problem. The
        // colour 2.0 is refused even though it is a whole number, a non-object node is reported by
        // its index, white space alone counts as invalid JSON, and a top-level array is refused
        // for not being an object.
        QTest::newRow("no id") << QByteArray(R"({"rootNodeId":"r"})") << "id";
        QTest::newRow("no root") << QByteArray(R"({"id":"m"})") << "rootNodeId";
        QTest::newRow("real colour") << QByteArray(R"({"id":"m","rootNodeId":"r","nodes":[{"id":"n","colorIndex":2.0}]})")
                                     << "colorIndex";
        QTest::newRow("node not object") << QByteArray(R"({"id":"m","rootNodeId":"r","nodes":[1]})") << "node 0";
        QTest::newRow("edge without ends") << QByteArray(R"({"id":"m","rootNodeId":"r","edges":[{"id":"e"}]})")
                                           << "NodeId";
        QTest::newRow("tags not array") << QByteArray(R"({"id":"m","rootNodeId":"r","tags":"a"})") << "tags";
        QTest::newRow("document without id")
            << QByteArray(R"({"id":"m","rootNodeId":"r","referenceDocuments":[{"name":"a.pdf"}]})") << "id";
        QTest::newRow("invalid json") << QByteArray(R"({"id":)") << "invalid JSON";
        QTest::newRow("white space") << QByteArray("  \n ") << "invalid JSON";
        QTest::newRow("array") << QByteArray("[]") << "object";
    }
    void readingFailures() {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        // Reaching QFAIL means the read returned normally; any exception other than JsonReadError
        // leaves the test through Qt Test's own handling.
        try {
            ZarnMap::fromJsonBytes(json);
            QFAIL("expected a read error");
        } catch (const JsonReadError& e) {
            QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
        }
    }

    // Unlike the failure cases, bad entries inside lists are skipped here. The style entry 1 and
    // the document entry 1 are dropped, the style with no start reads it as 0, and a document with
    // only an id gets the default name and PDF MIME type.
    void numbersAndNodeFallbacks() {
        const ZarnMap map = ZarnMap::fromJsonBytes(
            R"({"id":"m","rootNodeId":"r","nodes":[{"id":"n","positionX":5,"textStyles":[1,{"end":3,"bold":true}]}],)"
            R"("referenceDocuments":[1,{"id":"d"}]})");
        const ZarnNode& n = map.nodes()[0];
        QCOMPARE(n.positionX(), 5.0);
        QVERIFY(map.toJsonBytes(false).contains(R"("positionX":5.0)"));
        QCOMPARE(n.textStyles().size(), 1);
        QCOMPARE(n.textStyles()[0], ZarnTextStyleRange(0, 3, std::nullopt, true));
        QCOMPARE(map.referenceDocuments().size(), 1);
        QCOMPARE(map.referenceDocuments()[0].name(), QString("document.pdf"));
        QCOMPARE(map.referenceDocuments()[0].mimeType(), QString("application/pdf"));
    }

    void dates() {
        // The moment is taken one millisecond early, so a creation time set to "now" during
        // reading still compares as not earlier.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        const ZarnMap none = ZarnMap::fromJsonBytes(R"({"id":"m","rootNodeId":"r"})");
        QVERIFY(none.createdAt() >= before);
        QCOMPARE(none.createdAt(), none.updatedAt());
        const ZarnMap onlyCreated =
            ZarnMap::fromJsonBytes(R"({"id":"m","rootNodeId":"r","createdAt":"2024-03-01T10:00:00.000"})");
        QCOMPARE(onlyCreated.updatedAt(), onlyCreated.createdAt());
        const ZarnMap bad =
            ZarnMap::fromJsonBytes(R"({"id":"m","rootNodeId":"r","createdAt":"yesterday","deletedAt":"never"})");
        QVERIFY(!bad.isTrashed());
    }

    // Zoned input is written back in UTC with a Z suffix. For example, 09:30+02:00 becomes 07:30Z,
    // and 09:30-0130 becomes 11:00Z. Times without a zone stay local with no suffix, and
    // microseconds are truncated to milliseconds. Trailing text after the zone makes the parse
    // fail.
    void isoDateForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written"); // empty: does not parse
        QTest::newRow("local") << "2024-05-01T09:30:00.123" << "2024-05-01T09:30:00.123";
        QTest::newRow("space") << "2024-05-01 09:30:00" << "2024-05-01T09:30:00.000";
        QTest::newRow("date only") << "2024-05-01" << "2024-05-01T00:00:00.000";
        QTest::newRow("utc") << "2024-05-01T09:30:00Z" << "2024-05-01T09:30:00.000Z";
        QTest::newRow("micro") << "2024-05-01T09:30:00.123456Z" << "2024-05-01T09:30:00.123Z";
        QTest::newRow("offset") << "2024-05-01T09:30:00+02:00" << "2024-05-01T07:30:00.000Z";
        QTest::newRow("compact offset") << "2024-05-01T09:30:00-0130" << "2024-05-01T11:00:00.000Z";
        QTest::newRow("garbage") << "soon" << "";
        QTest::newRow("bad month") << "2024-13-01" << "";
        QTest::newRow("trailing") << "2024-05-01T09:30:00Zx" << "";
    }
    void isoDateForms() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const auto parsed = iso_date::parse(text);
        QCOMPARE(parsed.has_value(), !written.isEmpty());
        if (parsed)
            QCOMPARE(iso_date::format(*parsed), written);
    }

    void copyWithClearingFlags() {
        const ZarnNode node({.id = "n", .notes = "x", .link = "l", .imageData = QByteArray("AA"),
                             .imageMimeType = "image/png", .imageName = "a.png", .parentId = "p",
                             .manualOffsetX = 3, .manualOffsetY = 4});
        // clearManualOffset overrides the manualOffsetX of 40 given in the same call and sets both
        // offsets to 0.
        const ZarnNode offsets = node.copyWith({.manualOffsetX = 40, .clearManualOffset = true});
        QCOMPARE(offsets.manualOffsetX(), 0.0);
        QCOMPARE(offsets.manualOffsetY(), 0.0);
        // clearImage removes the image data, MIME type and file name together.
        const ZarnNode cleared = node.copyWith({.clearNotes = true, .clearLink = true, .clearImage = true,
                                                .clearParentId = true});
        QVERIFY(!cleared.notes() && !cleared.link() && !cleared.parentId());
        QVERIFY(!cleared.imageData() && !cleared.imageMimeType() && !cleared.imageName());
        QVERIFY(!cleared.hasImage());
        QCOMPARE(node.notes(), std::optional<QString>("x")); // the original is untouched
        // Image data made only of white space does not count as an image.
        QVERIFY(!ZarnNode({.id = "n", .imageData = QByteArray(" \n ")}).hasImage());
    }

    void mapLookups() {
        // The free node f sits between a and b but has no parent, so childrenOf("r") returns a and
        // b in insertion order.
        const ZarnMap map = MapBuilder().root("r").child("a", "r").free("f").child("b", "r").build();
        QCOMPARE(map.nodeById("f")->id(), QString("f"));
        QVERIFY(!map.nodeById("zz"));
        const auto children = map.childrenOf("r");
        QCOMPARE(children.size(), 2);
        QCOMPARE(children[1].id(), QString("b"));
    }

    void documentsWithoutData() {
        const ReferenceDocument doc({.id = "d", .name = "a.pdf", .mimeType = "application/pdf", .data = "QUJD",
                                     .addedAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4))});
        const ZarnMap map = MapBuilder().root("r").document(doc).build();
        // The second argument leaves document data out of the output, so reading it back gives an
        // empty data array.
        const QByteArray json = map.toJsonBytes(true, false);
        QVERIFY(!json.contains("\"data\""));
        QCOMPARE(ZarnMap::fromJsonBytes(json).referenceDocuments()[0].data(), QByteArray());
        // copyWith takes the new data first and the asset path second. A nullopt path leaves the
        // document without one.
        QCOMPARE(doc.copyWith(std::nullopt, QString("documents/a.pdf")).assetPath(),
                 std::optional<QString>("documents/a.pdf"));
        QVERIFY(!doc.copyWith("x", std::nullopt).assetPath());
    }

    void prettyOutputUsesTwoSpaces() {
        const QByteArray json = MapBuilder().root("r").build().toJsonBytes(true);
        // MapBuilder gives the map the id "map" when no id is passed, and pretty output indents
        // each level by two spaces.
        QVERIFY(json.startsWith("{\n  \"id\": \"map\""));
    }

    void nonFiniteRealsStayValidJson() {
        // After a round trip, a NaN position reads back as 0.0 and an infinite width reads back as
        // absent, which shows that the written bytes were still readable JSON.
        const ZarnMap map = MapBuilder().node({.id = "n", .positionX = qQNaN(), .width = qInf()}).root("r").build();
        const ZarnMap back = ZarnMap::fromJsonBytes(map.toJsonBytes());
        QCOMPARE(back.nodes()[0].positionX(), 0.0);
        QVERIFY(!back.nodes()[0].width());
    }

    void idsAreUuidV4() {
        // The lowercase UUID version 4 form: the version digit is 4 and the variant digit is one
        // of 8, 9, a or b. The second call must also give a different id.
        const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        const QString a = newZarnId();
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != newZarnId());
    }
};

QTEST_GUILESS_MAIN(TstZarnMap)
#include "tst_zarn_map.moc"
