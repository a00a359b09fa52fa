/*
 * Drives the editor screen by keyboard and clipboard to check two areas: find and paste. Find
 * matches regardless of accents and case, counts and wraps, opens folds on the way, and glides the
 * view to the match. Copy, cut and paste move branches in several clipboard forms, each paste as
 * one undo step. Each test builds an Editor, which wraps a real controller fixture, a UiContext
 * and a shown EditorScreen, and spies on the context's messages. Tests press keys on whichever
 * widget has focus, then read the fixture's map, selection and undo count. When the role variable
 * is set, main instead runs one of two helper processes that share the system clipboard under a
 * virtual display.
 */
#include "l10n/app_localizations.h"
#include "screens/editor_find.h"
#include "screens/editor_screen.h"
#include "services/formats/map_fragment_mime.h"
#include "state/editing_controller_fixture.h"
#include "support/manual_clock.h"
#include "support/map_builder.h"
#include "utils/canvas_geometry.h"
#include "widgets/canvas/canvas_node_item.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/editor/editor_toolbar.h"
#include "widgets/find/find_bar.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

namespace {

// Matches for "ecole": in a label, in notes, in a link, and under a folded branch.
ZarnMap schoolMap() {
    // Four nodes match "ecole": left, a through its notes, b through its link, and hidden, which
    // sits under the folded b. "far" starts well outside any view near the root, and its "Collège"
    // matches only "college".
    return MapBuilder("m", "Talk")
        .root("r", "Rentrée", 0, 0)
        .child("left", "r", "ÉCOLE de gauche", -500, 0)
        .node({.id = "a",
               .text = "Budget",
               .positionX = 400,
               .positionY = -100,
               .notes = QStringLiteral("École d’été"),
               .parentId = QStringLiteral("r")})
        .edge(ZarnEdge("e-r-a", "r", "a"))
        .node({.id = "b",
               .text = "Sources",
               .positionX = 400,
               .positionY = 100,
               .isCollapsed = true,
               .link = QStringLiteral("https://ecole.example"),
               .parentId = QStringLiteral("r")})
        .edge(ZarnEdge("e-r-b", "r", "b"))
        .child("hidden", "b", "Une école cachée", 800, 100)
        .child("far", "r", "Collège", 5000, 4000)
        .build();
}

ZarnMap talkMap() {
    // The reference arrow joins b and a, both inside the Alpha branch, so copying a carries the
    // arrow along.
    return MapBuilder("t", "Talk")
        .root("r", "Root", 0, 0)
        .child("a", "r", "Alpha", 400, 0)
        .child("b", "a", "Beta", 800, 0)
        .child("c", "r", "Gamma", 400, 200)
        .reference("ref", "b", "a", "back")
        .build();
}

// Texts below `parentId`, depth first, each indented by its depth.
QStringList branchRows(const ZarnMap& map, const QString& parentId, int depth = 0) {
    // For talkMap under "r" this gives {"Alpha", ".Beta", "Gamma"}. Order follows childrenOf, with
    // each child's subtree recursed before the next sibling.
    QStringList rows;
    for (const ZarnNode& child : map.childrenOf(parentId)) {
        rows.append(QString(depth, QLatin1Char('.')) + child.text());
        rows += branchRows(map, child.id(), depth + 1);
    }
    return rows;
}

// The editor over a real controller, in a shown window.
struct Editor {
    // Members are built in declaration order, so the fixture must come before context, which takes
    // its controller and dialogs.
    EditingControllerFixture fixture;
    UiContext context;
    // Built from context, so it is declared after it.
    EditorScreen screen;
    // Records each messageRequested emission; lastMessage reads the first argument of the latest
    // one.
    QSignalSpy messages;

    // Defaults to the school map, English and the light scheme.
    explicit Editor(ZarnMap map = schoolMap(), const AppLocalizations& l10n = english(), bool dark = false)
        : fixture(map), context({.controller = fixture.controller.get(), .fileDialogs = &fixture.dialogs},
                                l10n, ColorScheme::fromSeed(ColorScheme::appSeed(), dark)),
          screen(context), messages(&context, &UiContext::messageRequested) {
        // The window is shown, made active and given focus before any key is sent, because press()
        // targets the focus widget.
        screen.resize(1100, 760);
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTRY_VERIFY(screen.hasFocus());
    }
    static const AppLocalizations& english() {
        // A function-local static, so the one English instance outlives every Editor and tests can
        // compare against its strings.
        static AppLocalizationsEn en;
        return en;
    }
    ZarnMapController& controller() { return *fixture.controller; }
    ZarnMap map() { return fixture.map(); }
    EditorFind& find() { return *screen.find(); }
    FindBar& bar() { return *find().bar(); }
    // Falls back to the screen when no widget has focus, so key clicks always have a target.
    QWidget* focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &screen; }
    void press(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(focused(), Qt::Key(key), mods); }
    // An empty string means nothing is selected.
    QString selected() { return controller().selectedNodeId().value_or(QString()); }
    QString count() { return bar().countLabel()->text(); }
    // Empty until some message has been requested.
    QString lastMessage() { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
    void select(const QString& id) {
        controller().selectNode(id);
        // Focus goes back to the screen, so shortcuts such as Ctrl+C act on the map rather than on
        // a text field.
        screen.takeKeyboardFocus();
    }
};

void setClipboard(QMimeData* data) {
    // The clipboard takes ownership of the QMimeData. The wait that follows covers platforms where
    // the change shows up only later.
    QGuiApplication::clipboard()->setMimeData(data);
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() != nullptr);
}

void setClipboardText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    setClipboard(data);
}

// Set in the helper processes of the two-window test.
const char* const kRoleVariable = "ZARNMAP_CLIPBOARD_ROLE";

} // namespace

// QTest runs these private slots in declaration order, each building its own Editor.
class TestEditorFindPaste : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findIgnoresAccentsCountsAndWraps() {
        Editor e;
        // Ctrl+F shows the bar and moves focus into its field; typing then selects the first match
        // at once.
        e.press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(e.bar().isVisible());
        QCOMPARE(e.focused(), e.bar().field());
        QTest::keyClicks(e.bar().field(), QStringLiteral("ecole"));
        // Right side first (notes, then link, then the folded child), then the left side.
        QCOMPARE(e.find().matches(), QStringList({"a", "b", "hidden", "left"}));
        QCOMPARE(e.count(), QStringLiteral("1 of 4"));
        QCOMPARE(e.selected(), QStringLiteral("a"));

        // Return and F3 both step to the next match.
        e.press(Qt::Key_Return);
        QCOMPARE(e.selected(), QStringLiteral("b"));
        e.press(Qt::Key_F3);
        QCOMPARE(e.selected(), QStringLiteral("hidden"));
        QCOMPARE(e.count(), QStringLiteral("3 of 4"));
        // Going to a match inside a folded branch opens the fold, as one undo step.
        QVERIFY(!e.controller().selectedMap()->findNode(QStringLiteral("b"))->isCollapsed());
        // The one undo step is the unfold of b, which happened on reaching hidden.
        QCOMPARE(e.fixture.undoSteps(), 1);
        // Enter goes from hidden (3) to left (4); Return then wraps around to a (1).
        e.press(Qt::Key_Enter);
        e.press(Qt::Key_Return);
        QCOMPARE(e.selected(), QStringLiteral("a"));
        QCOMPARE(e.count(), QStringLiteral("1 of 4"));
        // Shift+Return steps back from a and wraps to left, the last match.
        e.press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(e.selected(), QStringLiteral("left"));
        e.press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(e.selected(), QStringLiteral("hidden"));
        // Still one step: b was already unfolded, so nothing changed.
        QCOMPARE(e.fixture.undoSteps(), 1);

        // The typed text is appended to "ecole", making "ecolezzz", which matches nothing and
        // disables the next button.
        QTest::keyClicks(e.bar().field(), QStringLiteral("zzz"));
        QCOMPARE(e.count(), QStringLiteral("No match"));
        QVERIFY(!e.bar().nextButton()->isEnabled());

        // Escape hides the bar and returns focus to the screen.
        e.press(Qt::Key_Escape);
        QVERIFY(!e.bar().isVisible());
        QTRY_VERIFY(e.screen.hasFocus());
        // Back on the canvas, F3 opens the bar again with the last query selected.
        e.press(Qt::Key_F3);
        QVERIFY(e.bar().isVisible());
        // "zzz" was appended rather than replacing the text, so the remembered query is
        // "ecolezzz".
        QCOMPARE(e.bar().field()->selectedText(), QStringLiteral("ecolezzz"));
    }

    void aMatchIsBroughtIntoView() {
        Editor e;
        MindMapCanvas& canvas = *e.screen.canvas();
        // The manual clock lets the test step the glide in exact time slices.
        ManualClock clock;
        canvas.setClock(clock.source());
        // Close on the root, so the far node is out of sight.
        const CanvasNodeItem* root = canvas.scene().item(QStringLiteral("r"));
        // Centres the view on the root at scale 1.
        canvas.viewTransform()->setMatrix(
            CanvasGeometry::centredOn(canvas.size(), root->targetPosition(), 1.0));
        // The far node starts out of sight, so the later move is the find's doing.
        QVERIFY(!QRectF(canvas.rect()).intersects(canvas.nodeRectInViewport(QStringLiteral("far"))));
        e.press(Qt::Key_F, Qt::ControlModifier);
        // "college" matches "Collège" with the accent ignored.
        QTest::keyClicks(e.bar().field(), QStringLiteral("college"));
        QCOMPARE(e.selected(), QStringLiteral("far"));
        // The view glides (no jump) until the node sits in the middle of the canvas.
        const QPointF start = canvas.viewMatrix().translation;
        const QPointF middle = QRectF(canvas.rect()).center();
        auto offCentre = [&] {
            return (canvas.nodeRectInViewport(QStringLiteral("far")).center() - middle).manhattanLength();
        };
        // After 60 ms the translation has changed but the node is still 2 px or more from the
        // centre, which shows a glide rather than a jump.
        clock.advance(60);
        e.screen.applyAnimationFrames();
        QVERIFY(canvas.viewMatrix().translation != start);
        QVERIFY(offCentre() >= 2);
        // 60,000 ms is far past the glide's end, so the node must rest within 2 px of the centre.
        clock.advance(60'000);
        e.screen.applyAnimationFrames();
        QVERIFY(offCentre() < 2);
    }

    void aMatchFoundFarZoomedOutIsBroughtToAReadableScale() {
        Editor e;
        ManualClock clock;
        e.screen.setClock(clock.source());
        MindMapCanvas& canvas = *e.screen.canvas();
        // Scale 0.05, with the translation set to the canvas centre.
        canvas.viewTransform()->setMatrix({0.05, QPointF(canvas.width() / 2.0, canvas.height() / 2.0)});
        e.press(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(e.bar().field(), QStringLiteral("college"));
        clock.advance(60'000); // the glide
        e.screen.applyAnimationFrames();
        // At scale 0.05 the match would be unreadable, so the glide also zooms in to at least 0.6.
        QVERIFY(canvas.safeCurrentScale() >= 0.6);
        const QPointF middle = QRectF(canvas.rect()).center();
        QVERIFY((canvas.nodeRectInViewport(QStringLiteral("far")).center() - middle).manhattanLength() < 2);
    }

    void editingTheMapRefreshesTheMatches() {
        Editor e;
        e.press(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(e.bar().field(), QStringLiteral("ecole"));
        // Moves from a (1 of 5 later) to b.
        e.press(Qt::Key_Return); // on "b"
        // Renaming far adds a fifth match. The match order becomes a, b, hidden, far, left, so b
        // stays at "2 of 5".
        e.controller().updateNodeText(QStringLiteral("far"), QStringLiteral("Petite école"));
        QCOMPARE(e.find().matches().size(), 5);
        QCOMPARE(e.count(), QStringLiteral("2 of 5"));
        // A match picked by hand is where the walk goes on from.
        e.controller().selectNode(QStringLiteral("hidden"));
        // Return moves from hidden, picked by hand, to far, the match that follows it.
        e.press(Qt::Key_Return);
        QCOMPARE(e.selected(), QStringLiteral("far"));
    }

    void theCountSpeaksFrench() {
        AppLocalizationsFr french;
        // The French localization changes the field's accessible name and the count strings.
        Editor e(schoolMap(), french);
        e.press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(e.bar().field()->accessibleName(), QStringLiteral("Rechercher dans le plan"));
        // Upper case "ÉCOLE" finds the same four matches as "ecole".
        QTest::keyClicks(e.bar().field(), QStringLiteral("ÉCOLE"));
        QCOMPARE(e.count(), QStringLiteral("1 sur 4"));
        // Appended, making "ÉCOLEx", which matches nothing.
        QTest::keyClicks(e.bar().field(), QStringLiteral("x"));
        QCOMPARE(e.count(), QStringLiteral("Aucun résultat"));
    }

    void copyAndPasteABranchWithTheKeyboard() {
        Editor e(talkMap());
        e.select(QStringLiteral("a"));
        // One copy puts three forms on the clipboard: the map fragment type, tab-indented text and
        // OPML.
        e.press(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QString::fromLatin1(map_fragment::kMimeType)));
        QCOMPARE(data->text(), QStringLiteral("Alpha\n\tBeta\n"));
        QVERIFY(
            data->data(QString::fromLatin1(map_fragment::kOpmlMimeType)).contains("<outline text=\"Beta\""));
        // Copying changes nothing in the map, so it adds no undo step.
        QCOMPARE(e.fixture.undoSteps(), 0);

        e.select(QStringLiteral("c"));
        // The branch is pasted under c with new ids, and selection moves to the new Alpha.
        e.press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(branchRows(e.map(), QStringLiteral("c")), QStringList({"Alpha", ".Beta"}));
        const QString pasted = e.selected();
        QVERIFY(pasted != QStringLiteral("a"));
        QCOMPARE(e.map().nodeById(pasted)->text(), QStringLiteral("Alpha"));
        // The arrow inside the branch came along.
        int arrows = 0;
        for (const ZarnEdge& edge : e.map().edges())
            arrows += edge.isReference() ? 1 : 0;
        // Two arrows: the original reference and its copy inside the pasted branch.
        QCOMPARE(arrows, 2);
        QCOMPARE(e.fixture.undoSteps(), 1);
        // One Ctrl+Z removes the whole pasted branch.
        e.press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(branchRows(e.map(), QStringLiteral("c")).isEmpty());
    }

    void cutIsOneUndoStep() {
        Editor e(talkMap());
        e.select(QStringLiteral("a"));
        // Cutting a also removes its child b, in one step.
        e.press(Qt::Key_X, Qt::ControlModifier);
        QVERIFY(!e.map().nodeById(QStringLiteral("a")));
        QVERIFY(!e.map().nodeById(QStringLiteral("b")));
        QCOMPARE(e.fixture.undoSteps(), 1);
        // Pasting it back under the gamma node, then undoing both steps, restores the map.
        e.select(QStringLiteral("c"));
        e.press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(branchRows(e.map(), QStringLiteral("c")), QStringList({"Alpha", ".Beta"}));
        // The first undo reverts the paste and the second reverts the cut, which brings back the
        // original order under r.
        e.press(Qt::Key_Z, Qt::ControlModifier);
        e.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(branchRows(e.map(), QStringLiteral("r")), QStringList({"Alpha", ".Beta", "Gamma"}));
        QVERIFY(e.map().nodeById(QStringLiteral("a")));

        // The root cannot go: cutting it only copies.
        e.select(QStringLiteral("r"));
        // Ctrl+X on the root leaves it in the map but still fills the clipboard, here with "Root"
        // and its indented children.
        e.press(Qt::Key_X, Qt::ControlModifier);
        QVERIFY(e.map().nodeById(QStringLiteral("r")));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Root\n\tAlpha")));
    }

    // Each row names a clipboard form. Every form must paste to the same tree.
    void everyClipboardFormPastes_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("fragment") << "fragment";
        QTest::newRow("opml type") << "opml";
        QTest::newRow("opml as text") << "opml text";
        QTest::newRow("tabs") << "tabs";
        QTest::newRow("two spaces") << "spaces";
        QTest::newRow("crlf") << "crlf";
        QTest::newRow("html bullets") << "html ul";
        QTest::newRow("html numbers") << "html ol";
    }
    // Each form must yield Plan (with child Intro) and then Close under c, with selection on Plan
    // and one undo step.
    void everyClipboardFormPastes() {
        QFETCH(QString, form);
        Editor e(talkMap());
        // Plan holds Intro, which carries the note "Smile", and Close is a second top-level
        // outline.
        const QByteArray opml =
            "<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>T</title></head><body>"
            "<outline text=\"Plan\"><outline text=\"Intro\" _note=\"Smile\"/></outline>"
            "<outline text=\"Close\"/></body></opml>";
        auto* data = new QMimeData;
        if (form == QLatin1String("fragment")) {
            // A branch copied from another map, picture included.
            const ZarnMap other = MapBuilder("o")
                                      .root("x", "Other")
                                      .node({.id = "p",
                                             .text = "Plan",
                                             .imageData = QByteArray("iVBORw0KGgo="),
                                             .imageMimeType = QStringLiteral("image/png"),
                                             .parentId = QStringLiteral("x")})
                                      .child("i", "p", "Intro")
                                      .build();
            // branchOf yields p and its descendant. The appended "close" node has no parent, so it
            // pastes as a second top-level node beside Plan.
            MapFragment fragment = map_fragment::branchOf(other, QStringLiteral("p"));
            fragment.nodes.append(ZarnNode({.id = "close", .text = "Close"}));
            // toMimeData returns an owning pointer; release hands it to setClipboard, which passes
            // it to the clipboard.
            data = map_fragment::toMimeData(fragment, QStringLiteral("Other")).release();
        } else if (form == QLatin1String("opml")) {
            // OPML under its own MIME type.
            data->setData(QStringLiteral("text/x-opml"), opml);
        } else if (form == QLatin1String("opml text")) {
            // The same OPML sent only as plain text must still be read as OPML.
            data->setText(QString::fromUtf8(opml));
        } else if (form == QLatin1String("tabs")) {
            // Nesting shown by a tab indent, with a trailing newline.
            data->setText(QStringLiteral("Plan\n\tIntro\nClose\n"));
        } else if (form == QLatin1String("spaces")) {
            // Nesting shown by a two-space indent, with no trailing newline.
            data->setText(QStringLiteral("Plan\n  Intro\nClose"));
        } else if (form.startsWith(QLatin1String("html"))) {
            // A list copied from a web page: the plain text beside it lost the nesting, the picture
            // it names is never read.
            const QString tag =
                form.endsWith(QLatin1String("ol")) ? QStringLiteral("ol") : QStringLiteral("ul");
            // %1 fills all four list tags with ul or ol. Only the nested HTML list carries Plan
            // over Intro, so the paste must prefer the HTML over the flat text.
            data->setHtml(QStringLiteral("<meta charset=\"utf-8\"><%1><li><b>Plan</b><%1><li>Intro<img "
                                         "src=\"file:///etc/hostname\"></li></%1></li><li>Close</li></%1>")
                              .arg(tag));
            data->setText(QStringLiteral("Plan\nIntro\nClose"));
        } else {
            // Windows line ends, with an empty line between Intro and Close that must not become a
            // node.
            data->setText(QStringLiteral("Plan\r\n\tIntro\r\n\r\nClose\r\n"));
        }
        setClipboard(data);
        e.select(QStringLiteral("c"));
        e.press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(branchRows(e.map(), QStringLiteral("c")), QStringList({"Plan", ".Intro", "Close"}));
        QCOMPARE(e.map().nodeById(e.selected())->text(), QStringLiteral("Plan"));
        QCOMPARE(e.fixture.undoSteps(), 1);
        // Only the fragment form carries a picture, so only there is it checked on the pasted
        // Plan.
        if (form == QLatin1String("fragment"))
            QCOMPARE(e.map().nodeById(e.selected())->imageData(), std::optional<QByteArray>("iVBORw0KGgo="));
        // Only the OPML forms carry Intro's note.
        if (form.startsWith(QLatin1String("opml"))) {
            const ZarnNode intro = e.map().childrenOf(e.selected()).first();
            QCOMPARE(intro.notes(), std::optional<QString>(QStringLiteral("Smile")));
        }
    }

    // A bare picture becomes a new child holding it; one that does not decode is refused.
    void aPicturePastesAsAChild() {
        Editor e(talkMap());
        // A 40×30 red image is encoded as PNG bytes in memory.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        setClipboard(data);
        e.select(QStringLiteral("c"));
        e.press(Qt::Key_V, Qt::ControlModifier);
        // Polled, since the new child may appear only after the key press returns.
        QTRY_COMPARE(e.map().childrenOf(QStringLiteral("c")).size(), 1);
        const ZarnNode pasted = e.map().childrenOf(QStringLiteral("c")).first();
        // The node stores the PNG bytes as base64, unchanged, with their MIME type.
        QCOMPARE(pasted.imageData(), std::optional<QByteArray>(png.toBase64()));
        QCOMPARE(pasted.imageMimeType(), std::optional<QString>(QStringLiteral("image/png")));
        QCOMPARE(e.selected(), pasted.id());
        QCOMPARE(e.fixture.undoSteps(), 1);

        // Bytes labelled as JPEG that do not decode.
        auto* broken = new QMimeData;
        broken->setData(QStringLiteral("image/jpeg"), QByteArray("not a picture"));
        setClipboard(broken);
        e.press(Qt::Key_V, Qt::ControlModifier);
        // The refusal shows the localized unreadable-image message and adds no undo step.
        QTRY_COMPARE(e.lastMessage(), Editor::english().dialogImageUnreadable());
        QCOMPARE(e.fixture.undoSteps(), 1);
    }

    void withNothingSelectedPasteGoesUnderTheRoot() {
        Editor e(talkMap());
        // Clears the selection, so the paste has no target node.
        e.controller().selectNode(std::nullopt);
        setClipboardText(QStringLiteral("Loose idea"));
        e.press(Qt::Key_V, Qt::ControlModifier);
        // With no selection the text becomes the last child of the root.
        QCOMPARE(e.map().childrenOf(QStringLiteral("r")).last().text(), QStringLiteral("Loose idea"));
    }

    void aHugePasteIsRefusedAtOnce() {
        Editor e(talkMap());
        QString lines;
        // 50,000 lines, well over the 20,000-idea limit named in the message.
        for (int i = 0; i < 50000; ++i)
            lines += QStringLiteral("Line %1\n").arg(i);
        setClipboardText(lines);
        const qsizetype before = e.map().nodes().size();
        e.press(Qt::Key_V, Qt::ControlModifier);
        // A refused paste adds no node at all, not even a partial branch.
        QCOMPARE(e.map().nodes().size(), before);
        QCOMPARE(e.lastMessage(),
                 QStringLiteral("Too much to paste: at most 20,000 ideas can be pasted at once."));

        // Only spaces, tabs and newlines.
        setClipboardText(QStringLiteral("  \n\t\n"));
        e.press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.lastMessage(), QStringLiteral("Nothing to paste."));
        // Neither refused paste left an undo step.
        QCOMPARE(e.fixture.undoSteps(), 0);
    }

    void textFieldsKeepTheirOwnClipboard() {
        Editor e(talkMap());
        e.select(QStringLiteral("a"));
        // Focus in the toolbar's title field makes Ctrl+C and Ctrl+V act on the field's own text.
        QLineEdit* title = e.screen.toolbar()->titleField();
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        title->selectAll();
        e.press(Qt::Key_C, Qt::ControlModifier);
        // The plain title is copied, without the map fragment type.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Talk"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(
            QString::fromLatin1(map_fragment::kMimeType)));
        e.press(Qt::Key_End);
        // End moves the cursor after "Talk", so pasting gives "TalkTalk" while the map's node
        // count is unchanged.
        e.press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(title->text(), QStringLiteral("TalkTalk"));
        QCOMPARE(e.map().nodes().size(), talkMap().nodes().size());
    }

    // Copy in one window, paste in another process's window through the system clipboard.
    void copyInOneProcessPasteInAnother() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        // Without xvfb-run there is no second display to share a clipboard, so the test is
        // skipped.
        if (xvfb.isEmpty())
            QSKIP("xvfb-run is not installed; the clipboard is shared only inside one process here");
        QTemporaryDir dir;
        // The copier's stdout goes to this file; the script waits for "ready" to appear in it.
        const QString ready = dir.filePath(QStringLiteral("ready"));
        // $0 is this test binary and $1 the ready file. The copier runs in the background, and the
        // script polls up to 200 × 0.05 s (10 s) for "ready". It then runs the paster in the
        // foreground, kills the copier and exits with the paster's status.
        const QString script =
            QStringLiteral("ZARNMAP_CLIPBOARD_ROLE=copy \"$0\" > \"$1\" 2>/dev/null & copier=$!;"
                           "i=0; while [ $i -lt 200 ] && ! grep -q ready \"$1\" 2>/dev/null; do sleep 0.05; "
                           "i=$((i+1)); done;"
                           "ZARNMAP_CLIPBOARD_ROLE=paste \"$0\"; status=$?; kill $copier; exit $status");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both helpers use the X display that xvfb-run provides, so they share its clipboard.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        // xvfb-run's -a picks a free display number.
        process.start(xvfb, {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                             QCoreApplication::applicationFilePath(), ready});
        QVERIFY(process.waitForFinished(60000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // On failure, both output streams are shown.
        QVERIFY2(process.exitCode() == 0,
                 qPrintable(output + QString::fromUtf8(process.readAllStandardError())));
        // The paster prints its rows joined by '|', then "picture" when the pasted root holds an
        // image.
        QCOMPARE(output.trimmed(), QStringLiteral("Alpha|.Beta|picture"));
    }

    void shots() {
        // Screenshots go under the build directory for each scheme and language.
        const QString folder = QStringLiteral(ZARNMAP_BINARY_DIR "/shots");
        QDir().mkpath(folder);
        AppLocalizationsFr french;
        // Two schemes times two localizations make four screenshots.
        for (const bool dark : {false, true}) {
            for (const AppLocalizations* l10n :
                 {&Editor::english(), static_cast<const AppLocalizations*>(&french)}) {
                Editor e(MapBuilder("s", "Talk")
                             .root("r", "Rentrée", 0, 0)
                             .child("a", "r", "École d’été", 300, -90)
                             .child("b", "r", "Budget", 300, 10)
                             .child("c", "r", "Une école nouvelle", 300, 110)
                             .child("d", "r", "Collège", -300, 0)
                             .build(),
                         *l10n, dark);
                ManualClock clock;
                e.screen.setClock(clock.source());
                e.press(Qt::Key_F, Qt::ControlModifier);
                QTest::keyClicks(e.bar().field(), QStringLiteral("ecole"));
                // Return moves to the second match before the picture is taken.
                e.press(Qt::Key_Return);
                clock.advance(60'000); // the glide to the match
                e.screen.applyAnimationFrames();
                // The field's icons fade in on the toolkit's own timer.
                for (const QToolButton* icon : e.bar().field()->findChildren<QToolButton*>())
                    QTRY_COMPARE(icon->property("opacity").toDouble(), 1.0);
                // Named by scheme and the localization's locale name.
                const QString name = QStringLiteral("%1/find_bar_%2_%3.png")
                                         .arg(folder, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              l10n->localeName());
                QVERIFY(e.screen.grab().save(name));
            }
        }
    }
};

namespace {

// The two helper processes of copyInOneProcessPasteInAnother.
int runClipboardRole(int argc, char** argv) {
    // The helper builds its own QApplication because it bypasses the test runner.
    QApplication app(argc, argv);
    const QByteArray role = qgetenv(kRoleVariable);
    // The copier's Alpha carries an image, so the paster can check that pictures cross processes.
    if (role == "copy") {
        Editor e(MapBuilder("t", "Talk")
                     .root("r", "Root")
                     .node({.id = "a",
                            .text = "Alpha",
                            .imageData = QByteArray("iVBORw0KGgo="),
                            .parentId = QStringLiteral("r")})
                     .child("b", "a", "Beta")
                     .build());
        e.select(QStringLiteral("a"));
        e.press(Qt::Key_C, Qt::ControlModifier);
        // This line is what the script greps for before it starts the paster.
        QTextStream(stdout) << "ready" << Qt::endl;
        // The event loop keeps running so the copied data stays on offer to the other process; it
        // ends on its own after 20 s if not killed.
        QTimer::singleShot(20000, &app, &QCoreApplication::quit); // the script ends it sooner
        return app.exec();
    }
    // Paster role: it waits up to 5 s for the fragment type and exits with 2 if it never appears,
    // which fails the outer test.
    Editor e(talkMap());
    const QString format = QString::fromLatin1(map_fragment::kMimeType);
    if (!QTest::qWaitFor([&] { return QGuiApplication::clipboard()->mimeData()->hasFormat(format); }, 5000))
        return 2;
    e.select(QStringLiteral("c"));
    e.press(Qt::Key_V, Qt::ControlModifier);
    QStringList rows = branchRows(e.map(), QStringLiteral("c"));
    // The selection is the pasted root, so this reports whether Alpha's picture came along.
    if (e.map().nodeById(e.selected())->hasImage())
        rows.append(QStringLiteral("picture"));
    QTextStream(stdout) << rows.join(QLatin1Char('|')) << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The role variable is set only in the helper processes started by the script.
    if (qEnvironmentVariableIsSet(kRoleVariable))
        return runClipboardRole(argc, argv);
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps geometry and screenshots the same across displays.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEditorFindPaste test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_find_paste.moc"
