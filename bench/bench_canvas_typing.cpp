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
    CanvasCallbacks callbacks;
    callbacks.onNodeSelected = [](const QString&) {};
    callbacks.onCanvasTap = [] {};
    callbacks.updateNodeText = [](const QString&, const QString&) {};
    canvas.setCallbacks(callbacks);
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

    canvas.beginEditingNode(edited);
    settle();
    auto* editor = qobject_cast<InlineNodeEditor*>(canvas.inlineEditor());
    if (!editor)
        return 2;
    NodeTextField* field = editor->textField();
    QTest::keyClick(field, Qt::Key_End);
    settle();

    const auto typeKeys = [&](const QString& text, std::vector<double>& keys, std::vector<double>& handled) {
        for (const QChar c : text) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(field, c.toLatin1());
            handled.push_back(timer.nsecsElapsed() / 1e6);
            settle();
            keys.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(handled.begin(), handled.end());
        std::sort(keys.begin(), keys.end());
    };
    // Long enough to grow the node through several widths and a line break.
    const QString typed = QStringLiteral("and then a much longer explanation of the idea");
    std::vector<double> keys, handled;
    const qint64 paintsBefore = canvas.nodePaintCount();
    typeKeys(typed, keys, handled);
    const double paintsPerKey = double(canvas.nodePaintCount() - paintsBefore) / typed.size();
    if (!canvas.editingDraftText() || !canvas.editingDraftText()->endsWith(typed))
        return 3; // the keys did not reach the editor
    const double median = keys[keys.size() / 2];
    const double p90 = keys[keys.size() * 9 / 10];
    std::printf(
        "typing in a 2,000-node map (%d nodes in the window): per key median %.2f ms, 90th "
        "percentile %.2f ms (of which handling the key %.2f ms); full window frame %.2f ms; node paints per "
        "key %.1f\n",
        visible, median, p90, handled[handled.size() / 2], fullFrame, paintsPerKey);
    check(tag("key handled and drawn, median / 16 ms frame").constData(), median / 16, 1);
    std::printf("%-64s %8.2f\n", "key handled and drawn, median / full window frame", median / fullFrame);
    check(tag("node items painted per key / nodes in the window").constData(),
          paintsPerKey / std::max(visible, 1), 0.25);

    // The same keys with spelling checked, some words misspelled, on a fresh dictionary (no cache).
    QTemporaryDir wordsFolder;
    SpellingService spelling(wordsFolder.path());
    spelling.setChoice(QStringLiteral("en_US"));
    if (spelling.isActive()) {
        SpellingService::setCurrent(&spelling);
        std::vector<double> spellKeys, spellHandled;
        typeKeys(QStringLiteral(" with sevral misspeled wordz in a longer sentense"), spellKeys,
                 spellHandled);
        const double spellMedian = spellKeys[spellKeys.size() / 2];
        std::printf("with spelling checked: per key median %.2f ms, 90th percentile %.2f ms\n", spellMedian,
                    spellKeys[spellKeys.size() * 9 / 10]);
        check(tag("key handled and drawn with spelling checked, median / 16 ms frame").constData(),
              spellMedian / 16, 1);
        std::printf("%-64s %8.2f\n", "spelling checked / not, median per key", spellMedian / median);
        SpellingService::setCurrent(nullptr);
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
