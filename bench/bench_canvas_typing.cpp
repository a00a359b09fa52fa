// Typing into the inline editor of a node of a 2,000-node map: each key, handled and drawn, against
// the 16 ms frame budget and against drawing the whole window once, measured in this one run.
// Offscreen, software rendering, real key events; exits non-zero when a limit is exceeded.
#include "common/bench_timing.h"
#include "common/canvas_bench_maps.h"
#include "common/canvas_feed.h"
#include "common/limit_checks.h"
#include "services/spelling/spelling_service.h"
#include "state/zarn_map_controller.h"
#include "utils/node_layout.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/inline_editor/node_text_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Lets every posted event run, the repaint included.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The second run, started by the first: the same window on a 3,840 x 2,160 screen at ratio 2.
    const bool ratio2 = qEnvironmentVariableIsSet("ZARNMAP_BENCH_RATIO2");
    if (ratio2)
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    LimitChecks check;
    const auto tag = [ratio2](const char* what) {
        return QByteArray(what) + (ratio2 ? " at 3,840 x 2,160, ratio 2" : "");
    };
    if (ratio2)
        std::printf("--- 3,840 x 2,160 pixels, device ratio 2\n");

    const ZarnMap map = canvas_bench::gridMap(2000, 50, 80, 5);
    MindMapCanvas canvas;
    canvas.resize(1920, 1080);
    QObject::connect(&canvas, &MindMapCanvas::onNodeSelected, &canvas, [](const QString&) {});
    QObject::connect(&canvas, &MindMapCanvas::onCanvasTap, &canvas, [] {});
    QObject::connect(&canvas, &MindMapCanvas::updateNodeText, &canvas, [](const QString&, const QString&) {});
    canvas.setInlineEditorFactory([&canvas](QWidget* parent) -> CanvasInlineEditor* {
        auto* editor = new InlineNodeEditor(parent);
        editor->setLook(NodeLayout::layoutTextStyle(), canvas.colorScheme());
        return editor;
    });
    canvas.setInputs(canvasInputsFor(map));
    canvas.show();
    if (!QTest::qWaitForWindowExposed(&canvas))
        return 2;
    settle();

    // A node in the middle of the map, in the middle of the window at 100%.
    const QString edited = QStringLiteral("n1025");
    const ZarnNode& node = *map.findNode(edited);
    canvas.viewTransform()->setMatrix(
        {1, QPointF(900, 500) - (QPointF(node.positionX(), node.positionY()) - canvas.sceneOrigin())});
    settle();
    int visible = 0;
    const QRectF window = canvas.rect();
    for (const ZarnNode& each : map.nodes()) {
        if (window.intersects(canvas.nodeRectInViewport(each.id())))
            ++visible;
    }

    double fullFrame = 1e300;
    for (int rep = 0; rep < 5; ++rep)
        fullFrame = std::min(fullFrame, elapsedMs([&] { canvas.repaint(); }));

    // Opens the inline editor on the node as the map stands and types `text`, one key at a time.
    struct Typing {
        double median = 0, p90 = 0, handled = 0, paintsPerKey = 0;
        bool reached = false;
    };
    const auto typeInto = [&](const QString& text) {
        canvas.setInputs(canvasInputsFor(map));
        settle();
        canvas.beginEditingNode(edited);
        settle();
        Typing result;
        auto* editor = qobject_cast<InlineNodeEditor*>(canvas.inlineEditor());
        if (!editor)
            return result;
        NodeTextField* field = editor->textField();
        QTest::keyClick(field, Qt::Key_End);
        settle();
        std::vector<double> keys, handled;
        const qint64 paintsBefore = canvas.nodePaintCount();
        for (const QChar c : text) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(field, c.toLatin1());
            handled.push_back(timer.nsecsElapsed() / 1e6);
            settle();
            keys.push_back(timer.nsecsElapsed() / 1e6);
        }
        result.paintsPerKey = double(canvas.nodePaintCount() - paintsBefore) / text.size();
        result.reached = canvas.editingDraftText() && canvas.editingDraftText()->endsWith(text);
        canvas.cancelEditing();
        settle();
        std::sort(handled.begin(), handled.end());
        std::sort(keys.begin(), keys.end());
        result.median = keys[keys.size() / 2];
        result.p90 = keys[keys.size() * 9 / 10];
        result.handled = handled[handled.size() / 2];
        return result;
    };
    // Long enough to grow the node through several widths and a line break, with two words a
    // dictionary does not know.
    const QString typed = QStringLiteral("and then a much longer explanaton of the idae");
    // Without and with spelling checked, taken in turns so both meet the same machine; each checked turn
    // on a fresh dictionary (no cache). The quickest turn of each counts, as for the window frame.
    QTemporaryDir wordsFolder;
    bool canCheck = false;
    {
        SpellingService probe(wordsFolder.path());
        probe.setChoice(QStringLiteral("en_US"));
        canCheck = probe.isActive();
    }
    Typing plain, checked;
    for (int turn = 0; turn < 3; ++turn) {
        const Typing without = typeInto(typed);
        if (!without.reached)
            return 3; // the keys did not reach the editor
        if (turn == 0 || without.median < plain.median)
            plain = without;
        if (!canCheck)
            continue;
        SpellingService spelling(wordsFolder.path());
        spelling.setChoice(QStringLiteral("en_US"));
        SpellingService::setCurrent(&spelling);
        const Typing with = typeInto(typed);
        SpellingService::setCurrent(nullptr);
        if (!with.reached)
            return 3;
        if (turn == 0 || with.median < checked.median)
            checked = with;
    }
    std::printf(
        "typing in a 2,000-node map (%d nodes in the window): per key median %.2f ms, 90th "
        "percentile %.2f ms (of which handling the key %.2f ms); full window frame %.2f ms; node paints per "
        "key %.1f\n",
        visible, plain.median, plain.p90, plain.handled, fullFrame, plain.paintsPerKey);
    check(tag("key handled and drawn, median / 16 ms frame").constData(), plain.median / 16, 1);
    std::printf("%-64s %8.2f\n", "key handled and drawn, median / full window frame",
                plain.median / fullFrame);
    check(tag("node items painted per key / nodes in the window").constData(),
          plain.paintsPerKey / std::max(visible, 1), 0.25);

    // The same node, map and keys with spelling checked.
    if (canCheck) {
        std::printf(
            "with spelling checked: per key median %.2f ms, 90th percentile %.2f ms (of which handling "
            "the key %.2f ms); within the 16 ms frame: %s\n",
            checked.median, checked.p90, checked.handled, checked.median <= 16 ? "ok" : "FAILED");
        check(tag("key handled and drawn with spelling checked, median / 16 ms frame").constData(),
              checked.median / 16, 1);
        std::printf("%-64s %8.2f\n", "spelling checked / not, median per key", checked.median / plain.median);
    } else {
        std::printf("no en_US dictionary installed: spelling figure skipped\n");
    }
    std::printf("%s\n", check.ok() ? "OK" : "LIMIT EXCEEDED");
    std::fflush(stdout);
    if (ratio2)
        return check.exitCode();
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZARNMAP_BENCH_RATIO2"), QStringLiteral("1"));
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationFilePath(), {});
    if (!second.waitForFinished(-1) || second.exitStatus() != QProcess::NormalExit)
        return 2;
    return std::max(check.exitCode(), second.exitCode());
}
