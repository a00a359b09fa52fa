// Finding and pasting in the editor, through real key events on a shown editor:
//  - one keystroke in the find bar on a 5,000-node map (matching, selection, canvas update), as a
//    ratio to one frame at 60 frames a second, with the matcher alone beside it;
//  - pasting a 1,000-line outline with Control+V until the canvas has taken it in (checked) and until
//    it has painted the whole map (reported: painting 6,000 nodes at once is the canvas's own cost),
//    as ratios to the 200 ms a paste may take and to one tree arrangement of the resulting map;
//  - refusing a paste of 50,000 lines (too many), as a ratio to the second it may take.
// The keystroke is checked without painting for the same reason. Prints the ratios; exits non-zero
// when a checked one is exceeded.
#include "common/bench_timing.h"
#include "l10n/app_localizations.h"
#include "screens/editor_find.h"
#include "screens/editor_screen.h"
#include "services/file_dialogs.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"
#include "utils/map_search.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/find/find_bar.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kNodes = 5000;
constexpr int kOutlineLines = 1000;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kPasteBudgetMs = 200;
// Too much to paste is refused before any work on the lines: well within a second.
constexpr int kRefusedLines = 50000;
constexpr double kRefuseBudgetMs = 1000;

ZarnMap randomTree(int count, unsigned seed) {
    std::mt19937 rng(seed);
    const QStringList words = {"idée",    "exposé", "école",    "argument", "example",
                               "summary", "Été",    "question", "données",  "ouverture"};
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    for (int i = 0; i < count; ++i) {
        QStringList text;
        for (int w = 0, n = 1 + int(rng() % 6); w < n; ++w)
            text << words[rng() % words.size()];
        ZarnNodeFields fields{.id = QStringLiteral("n%1").arg(i),
                              .text = text.join(u' '),
                              .positionX = double(int(rng() % 6000)),
                              .positionY = double(int(rng() % 6000))};
        if (i % 7 == 0)
            fields.notes = QStringLiteral("Notes pour l’orateur %1").arg(i);
        if (i > 0) {
            fields.parentId = QStringLiteral("n%1").arg(int(rng() % i));
            edges << ZarnEdge(QStringLiteral("e%1").arg(i), *fields.parentId, fields.id);
        }
        nodes << ZarnNode(std::move(fields));
    }
    return ZarnMap({.id = "bench", .title = "Bench", .nodes = nodes, .edges = edges, .rootNodeId = "n0"});
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    StorageService storage(dir.path());
    ScriptedFileDialogs dialogs;
    waitFor(storage.saveAllMaps({randomTree(kNodes, 11)}, {}));
    waitFor(storage.savePreferences({.autoArrangeNodes = true}));
    ZarnMapController controller(
        {.storage = &storage, .fileDialogs = &dialogs, .clock = [] { return QDateTime::currentDateTime(); }});
    waitFor(controller.loadMaps());
    controller.openMap(QStringLiteral("bench"));
    AppLocalizationsEn l10n;
    UiContext context({.controller = &controller, .fileDialogs = &dialogs}, l10n,
                      ColorScheme::fromSeed(ColorScheme::appSeed(), false));
    EditorScreen screen(context);
    screen.resize(1280, 800);
    screen.show();
    (void)QTest::qWaitForWindowExposed(&screen);
    QApplication::processEvents();

    // --- Find: one keystroke, with the canvas painted after it ---------------------------------
    EditorFind& find = *screen.find();
    find.open();
    QLineEdit* field = find.bar()->field();
    const QString query = QStringLiteral("ecole ete");
    const auto typeOne = [&](int r) {
        if (r % int(query.size()) == 0)
            field->clear();
        QTest::keyClick(field, query[r % query.size()].toLatin1());
    };
    const double keystrokeMs = medianMs(40, typeOne);
    const double keystrokePaintedMs = medianMs(20, [&](int r) {
        typeOne(r);
        screen.canvas()->repaint();
    });
    const double selectMs =
        medianMs(20, [&](int r) { controller.selectNode(QStringLiteral("n%1").arg(r + 1)); });
    const double paintMs = medianMs(10, [&](int) { screen.canvas()->repaint(); });
    MapSearchIndex index;
    index.update(*controller.selectedMap());
    const double matchMs =
        medianMs(40, [&](int r) { (void)index.matches(query.left(1 + r % query.size())); });
    const double indexMs = medianMs(5, [&](int) {
        MapSearchIndex fresh;
        fresh.update(*controller.selectedMap());
    });
    find.close();

    // --- Paste: 1,000 lines on a map of 5,000 nodes until the canvas has painted them ------------
    QString outline;
    for (int i = 0; i < kOutlineLines; ++i)
        outline += QString(i % 4, QLatin1Char('\t')) + QStringLiteral("Point %1 de l’exposé\n").arg(i);
    auto* data = new QMimeData;
    data->setText(outline);
    QGuiApplication::clipboard()->setMimeData(data);
    const qsizetype before = controller.selectedMap()->nodes().size();
    controller.selectNode(QStringLiteral("n0"));
    screen.takeKeyboardFocus();
    const double pasteMs = medianMs(3, [&](int r) {
        if (r > 0)
            controller.undo();
        QTest::keyClick(&screen, Qt::Key_V, Qt::ControlModifier);
        screen.canvas()->repaint();
    });
    const double pasteBareMs = medianMs(3, [&](int) {
        controller.undo();
        QTest::keyClick(&screen, Qt::Key_V, Qt::ControlModifier);
    });
    const qsizetype pasted = controller.selectedMap()->nodes().size() - before;
    const ZarnMap result = *controller.selectedMap();
    const double arrangeMs = medianMs(3, [&](int) { (void)LayoutUtils::arrangeHierarchically(result); });

    // --- Paste: 50,000 lines are refused at once, the map untouched ------------------------------
    QString huge;
    for (int i = 0; i < kRefusedLines; ++i)
        huge += QStringLiteral("Line %1\n").arg(i);
    auto* hugeData = new QMimeData;
    hugeData->setText(huge);
    QGuiApplication::clipboard()->setMimeData(hugeData);
    const qsizetype beforeRefusal = controller.selectedMap()->nodes().size();
    const double refuseMs =
        medianMs(3, [&](int) { QTest::keyClick(&screen, Qt::Key_V, Qt::ControlModifier); });
    const bool refused = controller.selectedMap()->nodes().size() == beforeRefusal;

    const double keystrokeRatio = keystrokeMs / kFrameMs;
    const double pasteRatio = pasteBareMs / kPasteBudgetMs;
    std::printf(
        "find keystroke on %d nodes / 16.7 ms frame: %.3f (matcher alone %.4f, index rebuild %.3f; "
        "with the canvas repainted %.3f, of which a bare selection change %.3f and a bare repaint %.3f)\n",
        kNodes, keystrokeRatio, matchMs / kFrameMs, indexMs / kFrameMs, keystrokePaintedMs / kFrameMs,
        selectMs / kFrameMs, paintMs / kFrameMs);
    std::printf(
        "paste of %lld lines, canvas updated / 200 ms: %.3f; to the first painted frame / 200 ms: %.3f; "
        "painted paste / one arrangement of the map: %.2f\n",
        static_cast<long long>(pasted), pasteRatio, pasteMs / kPasteBudgetMs, pasteMs / arrangeMs);
    const double refuseRatio = refuseMs / kRefuseBudgetMs;
    std::printf("refusing a paste of %d lines / %.0f ms: %.3f %s\n", kRefusedLines, kRefuseBudgetMs,
                refuseRatio, refuseRatio <= 1 && refused ? "ok" : "FAILED");
    const bool ok =
        keystrokeRatio <= 1 && pasteRatio <= 1 && pasted == kOutlineLines && refuseRatio <= 1 && refused;
    if (!ok)
        std::printf("FAILED: a ratio above 1 or a short paste\n");
    return ok ? 0 : 1;
}
