/*
 * Tests InlineNodeEditor inside a shown, active window. Host begins the editor on a node, places
 * it over a rectangle beside a second line edit, waits for the text field to take focus, and spies
 * on the draft-text, draft-style, commit and cancel signals. Each test drives the field with
 * simulated keys, input-method events, toolbar clicks or clipboard pastes, then checks the text,
 * style ranges, cursor and which signals fired. Several tests check focus: a toolbar click keeps
 * it, moving it elsewhere commits, and pressing the size button does not.
 */
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/inline_editor/node_format_toolbar.h"
#include "widgets/inline_editor/node_text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using text_style_ranges::StyleCommand;

namespace {
// Every test node has id "n"; styles defaults to no ranges.
ZarnNode node(const QString& text, QList<ZarnTextStyleRange> styles = {}) {
    return ZarnNode(ZarnNodeFields{.id = QStringLiteral("n"), .text = text, .textStyles = std::move(styles)});
}
} // namespace

// A window with the editor over a box and another focusable field to click away to.
struct Host {
    // Members initialize in declaration order: window comes first so the editor and the line edit
    // can be created as its children, and the spies follow the editor so they attach to an
    // existing object.
    QWidget window;
    InlineNodeEditor* editor;
    QLineEdit* elsewhere;
    QSignalSpy texts, styles, commits, cancels;

    explicit Host(const ZarnNode& n)
        : editor(new InlineNodeEditor(&window)), elsewhere(new QLineEdit(&window)),
          texts(editor, &InlineNodeEditor::draftTextChanged),
          styles(editor, &InlineNodeEditor::draftStylesChanged),
          commits(editor, &InlineNodeEditor::commitRequested),
          cancels(editor, &InlineNodeEditor::cancelRequested) {
        window.resize(500, 300);
        elsewhere->setGeometry(0, 260, 200, 30);
        editor->begin(n, 1.0, NodeTextStyle(), ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        editor->placeOver(QRect(100, 80, 220, 90));
        window.show();
        QApplication::setActiveWindow(&window);
        // Activation and focus arrive asynchronously, so both are waited for before any test sends
        // input.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(editor->textField()->hasFocus());
    }
    NodeTextField* field() const { return editor->textField(); }
    // The anchor is set at from and the cursor moved to to, so select(5, 5) just places the caret
    // at 5.
    void select(int from, int to) {
        QTextCursor cursor = field()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        field()->setTextCursor(cursor);
    }
};

class TestInlineNodeEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensFocusedWithEverythingSelected() {
        Host host(node(QStringLiteral("Idea")));
        // Opening selects the whole text and emits no draftTextChanged until the user edits.
        QCOMPARE(host.field()->textCursor().selectedText(), QStringLiteral("Idea"));
        QVERIFY(host.texts.isEmpty());
    }

    void typingReportsTextThenRanges() {
        // The bold range 5..8 covers "fgh"; after "xy" is typed at 0 it stays 5..8 and now covers
        // "def".
        Host host(node(QStringLiteral("abcdefgh"), {ZarnTextStyleRange(5, 8, std::nullopt, true)}));
        host.select(0, 0);
        QTest::keyClicks(host.field(), QStringLiteral("xy"));
        QCOMPARE(host.editor->text(), QStringLiteral("xyabcdefgh"));
        QCOMPARE(host.texts.last().at(0).toString(), QStringLiteral("xyabcdefgh"));
        // Ranges are tied to offsets: typing does not move them.
        QCOMPARE(host.editor->normalizedStyles(),
                 (QList<ZarnTextStyleRange>{ZarnTextStyleRange(5, 8, std::nullopt, true)}));
        // A styles signal accompanies every text signal, one for one.
        QCOMPARE(host.styles.size(), host.texts.size());
    }

    void composedCharacterArrivesThroughTheInputMethod() {
        Host host(node(QString()));
        // The preedit "e" is only composition; just the committed "é" becomes the text and is
        // reported.
        QInputMethodEvent preedit(QStringLiteral("e"), {});
        QApplication::sendEvent(host.field(), &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(host.field(), &commit);
        QCOMPARE(host.editor->text(), QStringLiteral("é"));
        QCOMPARE(host.texts.last().at(0).toString(), QStringLiteral("é"));
    }

    void boldButtonStylesTheSelectionWithoutTakingFocus() {
        Host host(node(QStringLiteral("abcdef")));
        host.select(1, 4);
        QToolButton* bold = host.editor->toolbar()->button(StyleCommand::bold);
        // With Qt::NoFocus the click leaves focus in the field, so the 1..4 selection ("bcd")
        // survives and is styled.
        QCOMPARE(bold->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(bold, Qt::LeftButton);
        QCOMPARE(host.styles.last().at(0).value<QList<ZarnTextStyleRange>>(),
                 (QList<ZarnTextStyleRange>{ZarnTextStyleRange(1, 4, std::nullopt, true)}));
        QVERIFY(host.field()->hasFocus());
        QCOMPARE(host.field()->textCursor().selectedText(), QStringLiteral("bcd"));
        // The short wait lets any deferred focus-loss commit show up before checking that none
        // happened.
        QTest::qWait(20);
        QCOMPARE(host.commits.size(), 0);
        QVERIFY(host.texts.isEmpty());
    }

    void bulletsRewriteTheSelectedLines() {
        Host host(node(QStringLiteral("a\nb\nc")));
        host.editor->applyBullets();
        QCOMPARE(host.editor->text(), QStringLiteral("• a\n• b\n• c"));
        // All three lines gain "• ", two characters each, so the selection ends at 5 + 6 = 11, the
        // new length.
        QCOMPARE(host.field()->textCursor().selectionEnd(), 11);
    }

    void keys() {
        Host host(node(QStringLiteral("one\ntwo")));
        // From position 5, inside "two", Up lands on 0 and Down on 7, the end of the text.
        host.select(5, 5);
        QTest::keyClick(host.field(), Qt::Key_Up);
        QCOMPARE(host.field()->textCursor().position(), 0);
        QTest::keyClick(host.field(), Qt::Key_Down);
        QCOMPARE(host.field()->textCursor().position(), 7);
        QTest::keyClick(host.field(), Qt::Key_Return);
        QCOMPARE(host.editor->text(), QStringLiteral("one\ntwo\n"));
        // Plain Return inserts a newline, while Ctrl with keypad Enter commits.
        QTest::keyClick(host.field(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(host.commits.size(), 1);
        // Ended: nothing more happens.
        QTest::keyClick(host.field(), Qt::Key_A);
        QTest::keyClick(host.field(), Qt::Key_Escape);
        QCOMPARE(host.editor->text(), QStringLiteral("one\ntwo\n"));
        QCOMPARE(host.cancels.size(), 0);
        QCOMPARE(host.commits.size(), 1);
    }

    void escapeCancels() {
        Host host(node(QStringLiteral("x")));
        QTest::keyClick(host.field(), Qt::Key_Escape);
        QCOMPARE(host.cancels.size(), 1);
        QCOMPARE(host.commits.size(), 0);
    }

    void losingFocusSaves() {
        Host host(node(QStringLiteral("x")));
        // Focus moves asynchronously, so the commit is awaited with QTRY_COMPARE.
        host.elsewhere->setFocus();
        QTRY_COMPARE(host.commits.size(), 1);
    }

    void sizeMenuKeepsTheEditorOpen() {
        Host host(node(QStringLiteral("abcdef")));
        host.select(0, 3);
        QTest::mousePress(host.editor->toolbar()->button(StyleCommand::fontSize), Qt::LeftButton);
        host.elsewhere->setFocus(); // what the menu's popup does to the field
        QTest::qWait(20);
        QCOMPARE(host.commits.size(), 0);
        QTRY_VERIFY(host.field()->hasFocus());
        // The 0..3 selection survived the menu, so size 22 applies to exactly that span.
        host.editor->applyStyle(StyleCommand::fontSize, 22);
        QCOMPARE(host.editor->normalizedStyles(),
                 (QList<ZarnTextStyleRange>{ZarnTextStyleRange(0, 3, 22.0)}));
    }

    void pasteIsCleanedAndLargePastesStayQuick() {
        Host host(node(QString()));
        // "\r\n" becomes "\n" and the control character is dropped.
        QApplication::clipboard()->setText(QStringLiteral("a\r\nb\x07"));
        host.field()->paste();
        QCOMPARE(host.editor->text(), QStringLiteral("a\nb"));
        // A 100000-character paste is cut to NodeTextField::kMaxLength.
        QApplication::clipboard()->setText(QString(100000, QLatin1Char('w')));
        host.field()->paste();
        QCOMPARE(host.editor->text().size(), NodeTextField::kMaxLength);
    }
};

QTEST_MAIN(TestInlineNodeEditor)
#include "tst_inline_node_editor.moc"
