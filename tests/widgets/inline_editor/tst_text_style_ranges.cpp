/*
 * Tests the pure functions behind the inline editor: applying bold, italic, size and clear-size
 * commands to style ranges over a selection, normalising range lists against a text length,
 * prefixing bullets to the selected lines, turning ranges into per-block text formats, and
 * cleaning input text. Most cases are data rows run through the same call; every command row uses
 * a text length of 6.
 */
#include "widgets/inline_editor/styled_text_format.h"
#include "widgets/inline_editor/text_style_ranges.h"

#include <QTest>

using namespace text_style_ranges;
using R = ZarnTextStyleRange;

namespace {
// bold sets only the bold flag and sized sets only the size, so rows can compare ranges built the
// same way.
R bold(int s, int e) {
    return R(s, e, std::nullopt, true);
}
R sized(int s, int e, double size) {
    return R(s, e, size);
}
} // namespace

class TestTextStyleRanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commands_data() {
        QTest::addColumn<Ranges>("ranges");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("command");
        QTest::addColumn<double>("size");
        QTest::addColumn<Ranges>("expected");
        // The commands are stored as ints to fit an int column and cast back in commands().
        const int B = int(StyleCommand::bold), I = int(StyleCommand::italic), S = int(StyleCommand::fontSize),
                  C = int(StyleCommand::clearFontSize);
        QTest::newRow("bold on plain text") << Ranges{} << 1 << 4 << B << 0.0 << Ranges{bold(1, 4)};
        QTest::newRow("bold again removes it") << Ranges{bold(1, 4)} << 1 << 4 << B << 0.0 << Ranges{};
        QTest::newRow("touching equal ranges merge")
            << Ranges{bold(0, 3)} << 3 << 6 << B << 0.0 << Ranges{bold(0, 6)};
        // A range that is also italic differs from the bold-only range beside it, so the two stay
        // separate instead of merging.
        QTest::newRow("different ranges stay apart")
            << Ranges{bold(0, 3), R(3, 6, std::nullopt, true)} << 3 << 6 << I << 0.0
            << Ranges{bold(0, 3), R(3, 6, std::nullopt, true, true)};
        // Toggling bold inside a wider bold range splits it around the selection.
        QTest::newRow("unbold the middle")
            << Ranges{bold(0, 6)} << 2 << 4 << B << 0.0 << Ranges{bold(0, 2), bold(4, 6)};
        QTest::newRow("partly bold becomes all bold")
            << Ranges{bold(0, 3)} << 0 << 6 << B << 0.0 << Ranges{bold(0, 6)};
        QTest::newRow("same size removes it") << Ranges{sized(0, 6, 18)} << 0 << 6 << S << 18.0 << Ranges{};
        // Clearing the size over 1..3 of a 22 range leaves 0..1 and 3..6 still sized.
        QTest::newRow("auto removes any size")
            << Ranges{sized(0, 6, 22)} << 1 << 3 << C << 0.0 << Ranges{sized(0, 1, 22), sized(3, 6, 22)};
        QTest::newRow("new size over a partial size")
            << Ranges{sized(0, 3, 18)} << 0 << 6 << S << 22.0 << Ranges{sized(0, 6, 22)};
        QTest::newRow("empty selection does nothing")
            << Ranges{bold(0, 2)} << 3 << 3 << B << 0.0 << Ranges{bold(0, 2)};
        // Both ends at -1 mean no selection, and the ranges come back unchanged.
        QTest::newRow("no selection does nothing") << Ranges{} << -1 << -1 << B << 0.0 << Ranges{};
        // The end 60 is clamped to the text length 6, giving bold 4..6.
        QTest::newRow("selection past the end is clamped")
            << Ranges{} << 4 << 60 << B << 0.0 << Ranges{bold(4, 6)};
    }

    void commands() {
        QFETCH(Ranges, ranges);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, command);
        QFETCH(double, size);
        QFETCH(Ranges, expected);
        // 6 is the text length used for clamping in every row.
        QCOMPARE(applyCommand(ranges, start, end, 6, StyleCommand(command), size), expected);
    }

    void normalisationClampsDropsAndSorts() {
        // bold(4,9) clamps to 4..6, R(1,2) carries no style and is dropped, bold(-3,2) clamps to
        // 0..2, and bold(7,7) is empty; with length 0 nothing remains.
        const Ranges input{bold(4, 9), R(1, 2), bold(-3, 2), bold(7, 7)};
        QCOMPARE(normalized(input, 6), (Ranges{bold(0, 2), bold(4, 6)}));
        QCOMPARE(normalized(input, 0), Ranges{});
    }

    void bullets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        // Each bullet adds two characters per line, so the 0..5 selection grows to 0..11.
        QTest::newRow("three lines from 0") << "a\nb\nc" << 0 << 5 << "• a\n• b\n• c" << 0 << 11;
        QTest::newRow("dash line kept") << "- a\nb" << 0 << 5 << "- a\n• b" << 0 << 7;
        // The selection ends at 2, the start of "b", so only the first line gets a bullet and the
        // selection becomes 0..3.
        QTest::newRow("ends at a line start") << "a\nb\nc" << 0 << 2 << "• a\nb\nc" << 0 << 3;
        // A selection inside the middle line widens to that whole rewritten line, 3..7.
        QTest::newRow("middle line from inside") << "ab\ncd\nef" << 4 << 5 << "ab\n• cd\nef" << 3 << 7;
    }

    void bullets() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        const std::optional<BulletResult> result = applyBullets(text, start, end);
        QVERIFY(result);
        QCOMPARE(result->text, expected);
        QCOMPARE(result->selectionStart, selStart);
        QCOMPARE(result->selectionEnd, selEnd);
        // An empty selection at 2 yields no result.
        QVERIFY(!applyBullets(text, 2, 2));
    }

    void blockFormatsAreRelativeToTheBlock() {
        // The range 1..8 clipped to the block starting at 4 with length 3 gives offset 0 and
        // length 3; the scale 2.0 turns size 18 into a 36 pixel font.
        const auto formats = styled_text_format::blockFormats({bold(1, 8)}, 4, 3, NodeTextStyle(), 2.0);
        QCOMPARE(formats.size(), 1);
        QCOMPARE(formats[0].start, 0);
        QCOMPARE(formats[0].length, 3);
        QCOMPARE(formats[0].format.fontWeight(), int(QFont::ExtraBold));
        const auto sizedFormats =
            styled_text_format::blockFormats({sized(0, 2, 18)}, 0, 5, NodeTextStyle(), 2.0);
        QCOMPARE(sizedFormats[0].format.intProperty(QTextFormat::FontPixelSize), 36);
    }

    void pastedTextIsCleaned() {
        // The literal is split after "\x7f" so that the hex escape does not swallow the following
        // "e". "\r\n" and "\r" become "\n", the tab becomes a space, \x01 and \x7f are dropped,
        // and U+2028 becomes "\n".
        QCOMPARE(styled_text_format::sanitizedInput(QStringLiteral("a\r\nb\rc\td\x01\x7f"
                                                                   "e\u2028f")),
                 QStringLiteral("a\nb\nc de\nf"));
    }
};

QTEST_MAIN(TestTextStyleRanges)
#include "tst_text_style_ranges.moc"
