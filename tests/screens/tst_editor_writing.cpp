/*
 * Tests writing in the editor: find and replace through the find bar that Ctrl+H opens,
 * spell-check wave underlines in the inline node editor and its suggestion menu, and the
 * speaker-script PDF export. initTestCase creates one SpellingService over a temporary words
 * directory and makes it current for every slot; cleanupTestCase clears it. The whole class skips
 * when no English dictionary is active. Underlines are read from the text layout's format ranges,
 * and one test also counts red pixels in a grab of the screen.
 */
#include "editor_window.h"
#include "screens/editor_find.h"
#include "services/spelling/spelling_service.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/editor/editor_print_action.h"
#include "widgets/editor/editor_toolbar.h"
#include "widgets/find/find_bar.h"
#include "widgets/inline_editor/node_text_field.h"
#include "widgets/spelling/spelling_menu.h"
#include "widgets/theme/app_theme.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// "slide" appears in the text of a ("slide") and b ("Slide") and in the notes of c. This gives the
// three case-insensitive find matches.
ZarnMap slides() {
    return MapBuilder("m", "Talk")
        .root("r", "Welcome", 0, 0)
        .child("a", "r", "First slide", 400, -100)
        .child("b", "r", "Second Slide", 400, 100)
        .node({.id = "c",
               .text = "Questions",
               .positionX = -400,
               .notes = QStringLiteral("no slide here"),
               .parentId = QStringLiteral("r")})
        .edge(ZarnEdge("e-r-c", "r", "c"))
        .build();
}

// Ranges of the block's text drawn with a wavy underline.
QStringList underlined(const QTextBlock& block) {
    QStringList words;
    // Only the layout's extra format ranges with a wave underline are kept; each one becomes the
    // substring at its start and length.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            words.append(block.text().mid(range.start, range.length));
    }
    return words;
}

} // namespace

class TestEditorWriting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The service keeps its words under m_words, a directory that exists for the life of the
        // test object.
        m_spelling = std::make_unique<SpellingService>(m_words.path());
        m_spelling->setProgramLanguage(QStringLiteral("en"));
        if (!m_spelling->isActive())
            QSKIP("no en_US dictionary installed");
        SpellingService::setCurrent(m_spelling.get());
    }
    void cleanupTestCase() { SpellingService::setCurrent(nullptr); }

    // Replace changes only the current match and moves on to the next. Match case narrows the
    // matches. Replace All also covers notes when that box is checked, and one undo reverts it as
    // a whole.
    void controlHReplacesOneThenAll() {
        EditorWindow w(slides(), QSize(1100, 760));
        w.press(Qt::Key_H, Qt::ControlModifier);
        FindBar& bar = *w.screen.find()->bar();
        QVERIFY(bar.isVisible());
        QVERIFY(bar.isReplaceVisible());
        QCOMPARE(QApplication::focusWidget(), bar.field());
        QTest::keyClicks(bar.field(), QStringLiteral("slide"));
        // c matches through its notes, since the notes box starts checked.
        QCOMPARE(w.screen.find()->matches(), QStringList({"a", "b", "c"}));
        bar.replaceField()->setText(QStringLiteral("page"));
        // With notes unchecked, the single replace below touches node text only.
        bar.notesBox()->setChecked(false);

        // Replace: the current match (a), then the next one is current.
        QTest::mouseClick(bar.replaceButton(), Qt::LeftButton);
        QCOMPARE(w.fixture.node("a").text(), QStringLiteral("First page"));
        QCOMPARE(w.fixture.node("b").text(), QStringLiteral("Second Slide"));
        QCOMPARE(w.controller().selectedNodeId().value_or(QString()), QStringLiteral("b"));

        // Match case: "Slide" in b is no longer a match for "slide".
        bar.matchCaseBox()->setChecked(true);
        QCOMPARE(w.screen.find()->matches(), QStringList({"c"}));
        bar.matchCaseBox()->setChecked(false);

        bar.notesBox()->setChecked(true);
        QTest::mouseClick(bar.replaceAllButton(), Qt::LeftButton);
        QCOMPARE(w.fixture.node("b").text(), QStringLiteral("Second page"));
        QCOMPARE(*w.fixture.node("c").notes(), QStringLiteral("no page here"));
        QCOMPARE(w.messages.last().at(0).toString(), QStringLiteral("2 replacements made"));
        // Two undo steps: one for the single replace and one for the whole Replace All.
        QCOMPARE(w.fixture.undoSteps(), 2);
        QVERIFY(w.controller().undo());
        QCOMPARE(w.fixture.node("b").text(), QStringLiteral("Second Slide"));
        QCOMPARE(*w.fixture.node("c").notes(), QStringLiteral("no slide here"));

        // After the undo, the first click replaces b and c again and the second finds nothing
        // left.
        QTest::mouseClick(bar.replaceAllButton(), Qt::LeftButton);
        QTest::mouseClick(bar.replaceAllButton(), Qt::LeftButton);
        QCOMPARE(w.messages.last().at(0).toString(), QStringLiteral("Nothing to replace"));
    }

    // Misspellings are underlined on open. A word being typed is checked only after a following
    // space. A menu suggestion replaces the word, and Ignore clears its underline.
    void inlineEditorUnderlinesMisspelledWords() {
        ZarnMap map = MapBuilder("m", "Talk").root("r", "The teh talk abuot budgets").build();
        EditorWindow w(map, QSize(1000, 700));
        w.controller().selectNode(QStringLiteral("r"));
        w.press(Qt::Key_F2);
        QTRY_VERIFY(w.inlineEditor());
        NodeTextField* field = w.inlineEditor()->textField();
        const QTextBlock block = field->document()->firstBlock();
        QTRY_COMPARE(underlined(block), QStringList({"teh", "abuot"}));

        // The word being typed waits until it is finished.
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" wrng"));
        QCOMPARE(underlined(field->document()->firstBlock()), QStringList({"teh", "abuot"}));
        QTest::keyClick(field, Qt::Key_Space);
        QCOMPARE(underlined(field->document()->firstBlock()), QStringList({"teh", "abuot", "wrng"}));

        // The word's menu: suggestions first, then the dictionary entries; a suggestion replaces it.
        QMenu menu;
        // Position 5 falls inside "teh" (T=0, h=1, e=2, space=3, t=4, e=5). The callback replaces
        // the given range with the chosen suggestion.
        QVERIFY(spelling_menu::addEntries(menu, field->toPlainText(), 5,
                                          [field](int start, int length, const QString& suggestion) {
                                              QTextCursor cursor(field->document());
                                              cursor.setPosition(start);
                                              cursor.setPosition(start + length, QTextCursor::KeepAnchor);
                                              cursor.insertText(suggestion);
                                          }));
        QStringList texts;
        for (QAction* action : menu.actions())
            texts.append(action->text());
        QVERIFY(texts.contains(QStringLiteral("the")));
        QVERIFY(texts.indexOf(QStringLiteral("Add to dictionary")) > texts.indexOf(QStringLiteral("the")));
        QVERIFY(texts.contains(QStringLiteral("Ignore")));
        // The menu never grows past eight entries for a limit of 5.
        QVERIFY(menu.actions().size() <= 5 + 3);
        menu.actions().at(texts.indexOf(QStringLiteral("the")))->trigger();
        QVERIFY(field->toPlainText().startsWith(QStringLiteral("The the talk")));
        QTRY_COMPARE(underlined(field->document()->firstBlock()), QStringList({"abuot", "wrng"}));

        // "Ignore" takes the underline away for the session.
        QMenu second;
        // Position 15 falls inside "abuot" in "The the talk abuot wrng", so Ignore applies to that
        // word.
        QVERIFY(spelling_menu::addEntries(second, field->toPlainText(), 15, [](int, int, const QString&) {}));
        for (QAction* action : second.actions()) {
            if (action->text() == QLatin1String("Ignore"))
                action->trigger();
        }
        QTRY_COMPARE(underlined(field->document()->firstBlock()), QStringList({"wrng"}));
        // Position 1 is in "The", which is spelled correctly, so no entries are added and the call
        // returns false.
        QVERIFY(!spelling_menu::addEntries(second, field->toPlainText(), 1, [](int, int, const QString&) {}));
    }

    // In both interface languages and both looks, the dictionary follows the language and the red wave
    // is drawn under each misspelled word and under no other; ZARNMAP_SHOTS_DIR keeps a picture.
    void underlineFollowsTheLanguage_data() {
        // Each row pairs a language and a look with a text and the words expected to be
        // underlined.
        QTest::addColumn<bool>("french");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString english = QStringLiteral("Our budjet for the nxt quarter");
        const QString french = QStringLiteral("Le budjet de l'année prochainne");
        QTest::newRow("en light") << false << false << english << QStringList{"budjet", "nxt"};
        QTest::newRow("en dark") << false << true << english << QStringList{"budjet", "nxt"};
        QTest::newRow("fr light") << true << false << french << QStringList{"budjet", "prochainne"};
        QTest::newRow("fr dark") << true << true << french << QStringList{"budjet", "prochainne"};
    }
    void underlineFollowsTheLanguage() {
        QFETCH(bool, french);
        QFETCH(bool, dark);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Static, so the localizations set on the window outlive the test body.
        static const AppLocalizationsFr fr;
        // The look the program gives the whole application, put back afterwards.
        const QPalette palette = QApplication::palette();
        const QString sheet = qApp->styleSheet();
        // The guard puts back the application palette and style sheet even when a QVERIFY returns
        // early.
        const auto restore = qScopeGuard([&] {
            QApplication::setPalette(palette);
            qApp->setStyleSheet(sheet);
        });
        const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), dark);
        AppTheme::apply(scheme);
        EditorWindow w(MapBuilder("m", "Budget").root("r", text).child("a", "r", "Plan", 400, 0).build(),
                       QSize(900, 560));
        if (french)
            w.context.setL10n(fr);
        w.context.setScheme(scheme);
        // The dictionary language follows the interface language.
        m_spelling->setProgramLanguage(french ? QStringLiteral("fr") : QStringLiteral("en"));
        w.controller().selectNode(QStringLiteral("r"));
        w.press(Qt::Key_F2);
        QTRY_VERIFY(w.inlineEditor());
        NodeTextField* field = w.inlineEditor()->textField();
        QTRY_COMPARE(underlined(field->document()->firstBlock()), expected);
        // The editor opens with its text selected; the wave is looked for as it shows once typing starts.
        QTRY_VERIFY(field->textCursor().hasSelection());
        // Moving the cursor to the end clears the initial selection, so the wave is drawn as it
        // looks while typing.
        field->moveCursor(QTextCursor::End);
        QTest::qWait(50);

        // Red pixels in the band below each word, as drawn on the screen.
        const QImage shot = w.screen.grab().toImage();
        if (const QByteArray shots = qgetenv("ZARNMAP_SHOTS_DIR"); !shots.isEmpty()) {
            shot.save(QDir(QString::fromLocal8Bit(shots))
                          .filePath(QStringLiteral("spelling_%1_%2.png")
                                        .arg(french ? "fr" : "en", dark ? "dark" : "light")));
        }
        // Counts reddish pixels in a band from the middle of the word's line down to 2 pixels
        // below it, between the cursor positions at the word's start and end, with one pixel
        // trimmed at each side. Coordinates go from the viewport into the screen so they match the
        // grab.
        const auto redBelow = [&](int start, int end) {
            QTextCursor cursor(field->document());
            cursor.setPosition(start);
            const QRect from = field->cursorRect(cursor);
            cursor.setPosition(end);
            const QRect to = field->cursorRect(cursor);
            const QPoint topLeft = field->viewport()->mapTo(&w.screen, from.topLeft());
            const QPoint right = field->viewport()->mapTo(&w.screen, to.topLeft());
            int red = 0;
            for (int y = topLeft.y() + from.height() / 2; y <= topLeft.y() + from.height() + 2; ++y) {
                for (int x = topLeft.x() + 1; x < right.x() - 1; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // The wave is a thin antialiased line: reddish, not pure red, in either look.
                    red += c.red() > 120 && c.red() - c.green() > 50 && c.red() - c.blue() > 40 ? 1 : 0;
                }
            }
            return red;
        };
        // Apostrophes count as part of a word, so "l'année" is checked as one word.
        static const QRegularExpression word(QStringLiteral("[\\w']+"));
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int red = redBelow(int(m.capturedStart()), int(m.capturedEnd()));
            if (expected.contains(m.captured()))
                QVERIFY2(red >= 4, qPrintable(m.captured() + QStringLiteral(": no red wave")));
            else
                QVERIFY2(red == 0, qPrintable(m.captured() + QStringLiteral(": red below a correct word")));
        }
        // Back to English for the tests that follow.
        m_spelling->setProgramLanguage(QStringLiteral("en"));
    }

    // Emitting the toolbar signal stands in for choosing the entry in the export menu. The file
    // must start with the PDF header, and the save dialog must have been asked for "pdf".
    void speakerScriptFromTheExportMenu() {
        EditorWindow w(slides(), QSize(1000, 700));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("script.pdf"));
        w.fixture.dialogs.replyToSave(path);
        Q_EMIT w.screen.toolbar()->printActionRequested(EditorPrintAction::script);
        // Up to 20 seconds for the script to be written.
        QTRY_VERIFY_WITH_TIMEOUT(!w.messages.isEmpty(), 20000);
        QCOMPARE(w.messages.last().at(0).toString(), QStringLiteral("Speaker script exported"));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
        QCOMPARE(w.fixture.dialogs.calls().last().extensions, QStringList{"pdf"});
    }

private:
    // Declared before m_spelling so it is destroyed after the service that uses its path.
    QTemporaryDir m_words;
    std::unique_ptr<SpellingService> m_spelling;
};

QTEST_MAIN(TestEditorWriting)
#include "tst_editor_writing.moc"
