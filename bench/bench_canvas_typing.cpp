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
    QApplication app(argc, argv);
    LimitChecks check;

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
    check("key handled and drawn, median / 16 ms frame", median / 16, 1);
    std::printf("%-64s %8.2f\n", "key handled and drawn, median / full window frame", median / fullFrame);
    check("node items painted per key / nodes in the window", paintsPerKey / std::max(visible, 1), 0.25);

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
        check("key handled and drawn with spelling checked, median / 16 ms frame", spellMedian / 16, 1);
        std::printf("%-64s %8.2f\n", "spelling checked / not, median per key", spellMedian / median);
        SpellingService::setCurrent(nullptr);
    } else {
        std::printf("no en_US dictionary installed: spelling figure skipped\n");
    }
    std::printf("%s\n", check.ok() ? "OK" : "LIMIT EXCEEDED");
    return check.exitCode();
}
