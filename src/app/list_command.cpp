/*
 * Implements `--list` by reading the library and preferences straight from the store, without a
 * controller. Maps are sorted by the saved home sort option and then filtered to the trash or the
 * rest. They are printed either as tab-separated lines or as JSON through map_listing. Maps that
 * could not be read are only counted on standard error, and the exit status stays ok.
 */
#include "app/list_command.h"

#include "app/future_wait.h"
#include "l10n/app_localizations.h"
#include "models/iso_date.h"
#include "services/store/storage_service.h"
#include "state/map_sort_option.h"

#include <QRegularExpression>

namespace {

// Each tab, CR, LF, U+2028 or U+2029 becomes one space, so "a\tb\r\nc" becomes "a b  c".
QString oneLine(QString text) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\n\\r\\x{2028}\\x{2029}]"));
    return text.replace(breaks, QStringLiteral(" "));
}

} // namespace

namespace map_listing {

QString lines(const QList<ZarnMap>& maps) {
    QString result;
    for (const ZarnMap& map : maps) {
        // The id is flattened too; the date goes through iso_date and the tags are joined with ",
        // " before being flattened.
        QStringList fields = {oneLine(map.id()), oneLine(map.title()), iso_date::format(map.updatedAt()),
                              oneLine(map.tags().join(QStringLiteral(", ")))};
        result += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return result;
}

QByteArray json(const QList<ZarnMap>& maps) {
    return json::writeToBytes(
        [&maps](JsonSink& sink) {
            sink.startArray();
            for (const ZarnMap& map : maps) {
                sink.startObject();
                sink.key("id");
                sink.string(map.id());
                sink.key("title");
                sink.string(map.title());
                sink.key("createdAt");
                sink.string(iso_date::format(map.createdAt()));
                sink.key("updatedAt");
                sink.string(iso_date::format(map.updatedAt()));
                sink.key("deletedAt");
                // A map outside the trash gets an explicit null rather than a missing key.
                if (map.deletedAt())
                    sink.string(iso_date::format(*map.deletedAt()));
                else
                    sink.null();
                sink.key("tags");
                sink.startArray();
                for (const QString& tag : map.tags())
                    sink.string(tag);
                sink.endArray();
                sink.key("nodeCount");
                // All the map's nodes are counted, not only the visible ones.
                sink.integer(map.nodes().size());
                sink.endObject();
            }
            sink.endArray();
        },
        true);
}

} // namespace map_listing

int runListCommand(CommandContext& context) {
    StorageService storage(context.documentsFolder);
    const LibraryLoadResult library = waitForResult(storage.loadAllMaps());
    // Sorting happens before filtering, so both `--trash` and the normal listing follow the user's
    // saved order.
    const MapSortOption order = map_sort::decode(waitForResult(storage.loadPreferences()).homeSortOption);
    const bool trash = context.parser.isSet(QStringLiteral("trash"));

    QList<ZarnMap> maps;
    for (const ZarnMap& map : map_sort::sorted(library.maps, order)) {
        // With `--trash` only trashed maps are kept; without it, only maps outside the trash.
        if (map.isTrashed() == trash)
            maps.append(map);
    }
    if (context.parser.isSet(QStringLiteral("json")))
        context.out << QString::fromUtf8(map_listing::json(maps)) << '\n';
    else
        context.out << map_listing::lines(maps);
    context.out.flush();
    // The listing is still right for the maps that read; say that others exist.
    if (!library.unreadableMaps.isEmpty())
        context.err << context.l10n.cliUnreadableMaps(library.unreadableMaps.size()) << '\n';
    // Unreadable maps do not change the status: the listing of the readable ones is still
    // complete.
    return exit_status::ok;
}
