// Home screen with 2,000 maps, against the frame budgets a user notices:
//  - first frame after the library has loaded (150 ms);
//  - one keystroke in the search field, filtered and redrawn (one 16 ms frame);
//  - switching to the trash view and back (one frame).
// Prints each median as a ratio of its budget; exits non-zero when one is exceeded.
#include "common/run_queue_delay.h"
#include "l10n/app_localizations.h"
#include "screens/home_screen.h"
#include "services/file_dialogs.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "widgets/home/home_filters_bar.h"
#include "widgets/home/map_list_model.h"
#include "widgets/home/map_list_view.h"
#include "widgets/page_stack.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kMaps = 2000;
constexpr double kFirstFrameBudgetMs = 150;
// One frame at 60 Hz: 1000 / 60 is about 16.67 ms.
constexpr double kFrameBudgetMs = 1000.0 / 60;

// The fixed seed 7 gives every run the same 2,000 maps: titles of 2 to 7 words drawn from 15, up
// to 3 tags out of tag0 to tag39, and times spread over 30,000,000 seconds after the base.
QList<ZarnMap> library() {
    std::mt19937 rng(7);
    const QStringList words = {"keynote", "budget", "review", "launch", "team",  "plan",  "talk", "draft",
                               "quarter", "ideas",  "summit", "course", "notes", "pitch", "demo"};
    QList<ZarnMap> maps;
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0), Qt::LocalTime);
    for (int i = 0; i < kMaps; ++i) {
        QStringList title;
        for (int w = 0, n = 2 + int(rng() % 6); w < n; ++w)
            title << words[rng() % words.size()];
        QStringList tags;
        for (int t = 0, n = int(rng() % 4); t < n; ++t)
            tags << QStringLiteral("tag%1").arg(rng() % 40);
        // The generator can draw the same tag twice, so a map ends up with between 0 and 3
        // distinct tags.
        tags.removeDuplicates();
        const QDateTime when = base.addSecs(qint64(rng() % 30000000));
        // Each map holds a single root node whose text repeats the title, with ids m<i> for the
        // map and r<i> for its root.
        ZarnMapFields fields{
            .id = QStringLiteral("m%1").arg(i),
            .title = title.join(u' '),
            .createdAt = when,
            .updatedAt = when,
            .tags = tags,
            .nodes = {ZarnNode({.id = QStringLiteral("r%1").arg(i), .text = title.join(u' ')})},
            .rootNodeId = QStringLiteral("r%1").arg(i)};
        // A fifth of them in the trash.
        if (i % 5 == 0)
            fields.deletedAt = when.addDays(1);
        maps.append(ZarnMap(fields));
    }
    return maps;
}

// The median of `reps` runs, without the time spent waiting for a core that other work held.
template <typename F> double medianMs(int reps, F&& run) {
    // Each run gets its index, so the caller can vary the work from one repetition to the next.
    std::vector<double> times;
    for (int r = 0; r < reps; ++r) {
        const double delay = RunQueueDelay::totalSeconds();
        const double processor = RunQueueDelay::processorSeconds();
        QElapsedTimer timer;
        timer.start();
        run(r);
        // The run-queue delay counters are read before the run, so withoutWaiting can subtract
        // whatever waiting piled up during it.
        times.push_back(RunQueueDelay::withoutWaiting(timer.nsecsElapsed() / 1e9, delay, processor) * 1000);
    }
    std::sort(times.begin(), times.end());
    // With an even count this takes the upper of the two middle values; for 28 runs that is index
    // 14.
    return times[times.size() / 2];
}

// A ratio of exactly 1 still counts as within budget.
bool report(const char* what, double ms, double budget) {
    const double ratio = ms / budget;
    std::printf("%-44s %.2f of its budget%s\n", what, ratio, ratio > 1 ? "  (over)" : "");
    return ratio <= 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    {
        // The maps are written as one JSON array; chop(1) drops the comma left after the last map.
        QByteArray json = "[";
        for (const ZarnMap& map : library())
            json += map.toJsonBytes() + ",";
        json.chop(1);
        json += "]";
        QFile file(dir.filePath("zarn_maps.json"));
        // Exit code 2 marks a setup failure, apart from 1 for a budget exceeded.
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(json);
    }

    bool ok = true;

    StorageService storage(dir.path());
    ScriptedFileDialogs dialogs;
    ZarnMapController controller({.storage = &storage});
    QFuture<void> loaded = controller.loadMaps();
    // Events are pumped in slices of at most 5 ms until loading finishes, so every screen is built
    // over the full library.
    while (!loaded.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const AppLocalizationsEn l10n;
    UiContext context({.controller = &controller, .fileDialogs = &dialogs}, l10n,
                      ColorScheme::fromSeed(ColorScheme::appSeed(), false));

    // A screen built over the loaded library, up to its first painted frame.
    const double firstFrame = medianMs(5, [&](int) {
        // A fresh stack and screen in each repetition, so every run measures a real first frame.
        PageStack pages;
        auto* home = new HomeScreen(context);
        pages.push(home);
        pages.resize(1280, 860);
        pages.show();
        QCoreApplication::processEvents();
        // A synchronous repaint, so the list's painting falls inside the timed run.
        home->listView()->viewport()->repaint();
    });
    ok &= report("first frame of 2,000 maps", firstFrame, kFirstFrameBudgetMs);

    // This second screen stays alive for the keystroke and trash measurements.
    PageStack pages;
    auto* home = new HomeScreen(context);
    pages.push(home);
    pages.resize(1280, 860);
    pages.show();
    home->listView()->viewport()->repaint();
    QLineEdit* search = home->filtersBar()->searchField();
    const QString typed = QStringLiteral("keynote budget");
    // The 14-character phrase is typed twice, 28 runs in all; at i == 0 the field is cleared, so
    // each pass starts from an empty search.
    const double keystroke = medianMs(int(typed.size()) * 2, [&](int r) {
        const int i = r % int(typed.size());
        if (i == 0)
            search->clear();
        QTest::keyClick(search, typed.at(i).toLatin1());
        QCoreApplication::processEvents();
        home->listView()->viewport()->repaint();
    });
    ok &= report("search keystroke, filter and redraw", keystroke, kFrameBudgetMs);
    // Cleared so that the trash switch runs over the unfiltered list.
    search->clear();

    const double toTrash = medianMs(10, [&](int r) {
        // Even runs show the trash and odd runs go back, five switches each way.
        home->setShowingTrash(r % 2 == 0);
        QCoreApplication::processEvents();
        home->listView()->viewport()->repaint();
    });
    ok &= report("switch between library and trash", toTrash, kFrameBudgetMs);
    // The exit code is 1 as soon as any one of the three medians is over its budget.
    return ok ? 0 : 1;
}
