#include "l10n/app_localizations.h"
#include "painting/picture_decode.h"
#include "support/map_builder.h"
#include "utils/preflight_check.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

namespace {

QByteArray pngBase64() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

const AppLocalizations& english() {
    return l10nForPreferredLanguages({QStringLiteral("en")});
}

} // namespace

class TestPreflightCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsEachKindInTalkOrderAndNothingOnACleanMap() {
        const ZarnMap map = MapBuilder("m")
                                .root("r", "A clean opening", 0, 0)
                                .node({.id = "bare",
                                       .text = "Slides",
                                       .positionX = 400,
                                       .positionY = -300,
                                       .link = QString(" example.org/slides "),
                                       .parentId = QString("r")})
                                .node({.id = "bad",
                                       .text = "Broken",
                                       .positionX = 400,
                                       .positionY = -100,
                                       .link = QString("http://exa mple.org/%zz"),
                                       .parentId = QString("r")})
                                .node({.id = "mail",
                                       .text = "Write",
                                       .positionX = 400,
                                       .positionY = 100,
                                       .link = QString("mailto:talks@example.org"),
                                       .parentId = QString("r")})
                                .node({.id = "pic",
                                       .text = "Photo",
                                       .positionX = 400,
                                       .positionY = 300,
                                       .imageData = QByteArray("bm90IGEgcGljdHVyZQ=="),
                                       .imageMimeType = QString("image/png"),
                                       .parentId = QString("r")})
                                .node({.id = "good-pic",
                                       .positionX = 400,
                                       .positionY = 500,
                                       .imageData = pngBase64(),
                                       .imageMimeType = QString("image/png"),
                                       .parentId = QString("r")})
                                .child("empty", "r", "  \n ", -400, 0)
                                .node({.id = "tiny",
                                       .text = "Footnote",
                                       .positionX = -400,
                                       .positionY = 200,
                                       .parentId = QString("r"),
                                       .textStyles = {ZarnTextStyleRange(0, 8, 7.0)}})
                                .build();
        const QList<PreflightFinding> findings =
            PreflightCheck::run(map, english(), &PictureDecode::decodesBase64);
        QList<std::pair<PreflightKind, QString>> found;
        for (const PreflightFinding& f : findings)
            found.append({f.kind, f.nodeId});
        const QList<std::pair<PreflightKind, QString>> expected{
            {PreflightKind::linkWithoutScheme, "bare"}, {PreflightKind::linkInvalid, "bad"},
            {PreflightKind::brokenPicture, "pic"},      {PreflightKind::emptyNode, "empty"},
            {PreflightKind::smallText, "tiny"},
        };
        QCOMPARE(found, expected);
        QCOMPARE(findings[0].message, QString("Link without a scheme: example.org/slides"));
        QVERIFY(findings[4].message.startsWith("Text only 14 px high"));

        QVERIFY(PreflightCheck::run(MapBuilder("c").root("r", "Fine").build(), english(),
                                    &PictureDecode::decodesBase64)
                    .isEmpty());
    }

    void textSizeFollowsTheStageZoomAndTextScale() {
        const ZarnNode plain({.id = "n", .text = "Short"});
        // A small node is drawn twice its size: 16 px text becomes 32 px.
        QCOMPARE(PreflightCheck::smallestTextPx(plain), 32.0);
        // A huge node is shrunk to fit the projector, and its text with it.
        const ZarnNode wide({.id = "w", .text = "Wide", .width = 560, .height = 900});
        QVERIFY(PreflightCheck::smallestTextPx(wide) < 18);
        // A style range past the end of the text styles nothing.
        const ZarnNode stale({.id = "s", .text = "Hi", .textStyles = {ZarnTextStyleRange(5, 9, 4.0)}});
        QCOMPARE(PreflightCheck::smallestTextPx(stale), 32.0);
    }
};

QTEST_MAIN(TestPreflightCheck)
#include "tst_preflight_check.moc"
