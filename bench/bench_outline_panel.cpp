// The outline panel on a 5,000-node map: opening it (model, view, first paint) against a 100 ms budget,
// and a change of one node's text, which must redraw one row instead of rebuilding the list. Prints
// the share of the budget used and the ratio of a full rebuild to a one-row update.
#include "l10n/app_localizations.h"
#include "state/controller_change.h"
#include "widgets/outline/outline_model.h"
#include "widgets/outline/outline_panel.h"
#include "widgets/theme/color_scheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// A balanced tree: every node has up to six children.
ZarnMap bigMap(int count) {
    QList<ZarnNode> nodes;
    nodes.reserve(count);
    nodes.append(ZarnNode({.id = "n0", .text = "Theme"}));
    for (int i = 1; i < count; ++i)
        nodes.append(ZarnNode({.id = QStringLiteral("n%1").arg(i),
                               .text = QStringLiteral("Idea %1 with a few words of text").arg(i),
                               .parentId = QStringLiteral("n%1").arg((i - 1) / 6)}));
    return ZarnMap({.id = "m", .title = "Big", .nodes = nodes, .rootNodeId = "n0"});
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ZarnMap map = bigMap(5000);
    const AppLocalizationsEn l10n;
    const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), false);

    constexpr int kRuns = 5;
    double openMs = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        OutlinePanel panel;
        panel.setLook(l10n, scheme);
        panel.resize(320, 900);
        panel.setMap(map, QStringLiteral("n0"));
        panel.show();
        panel.repaint();
        QApplication::processEvents();
        openMs = std::min(openMs, timer.nsecsElapsed() / 1e6);
    }

    OutlineModel model;
    model.update(map, QStringLiteral("n0"));
    QList<ZarnNode> nodes = map.nodes();
    qlonglong rowSignals = 0, resets = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&rowSignals] { ++rowSignals; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    ControllerChange change;
    change.everything = false;
    change.mapId = map.id();
    change.nodesChanged = {QStringLiteral("n4000")};
    double updateMs = 1e9, rebuildMs = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        nodes[4000] = nodes[4000].copyWith({.text = QStringLiteral("typed %1").arg(run)});
        const ZarnMap edited = map.copyWith({.nodes = nodes});
        QElapsedTimer timer;
        timer.start();
        model.update(edited, QStringLiteral("n0"), &change);
        updateMs = std::min(updateMs, timer.nsecsElapsed() / 1e6);
        timer.restart();
        model.update(edited, QStringLiteral("n0"));
        rebuildMs = std::min(rebuildMs, timer.nsecsElapsed() / 1e6);
    }

    std::printf("outline of 5000 nodes opens in %.1f%% of its 100 ms budget\n", openMs);
    std::printf("one-node change: %lld row signal(s) per update, %lld resets from the updates; "
                "a full rebuild costs %.1fx a one-row update\n",
                rowSignals / kRuns, resets - kRuns, rebuildMs / updateMs);
    return openMs < 100 && rowSignals == kRuns ? 0 : 1;
}
