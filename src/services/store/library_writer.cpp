#include "services/store/library_writer.h"

#include "models/bulk_json_sink.h"
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

namespace {

using FileWriter = rapidjson::PrettyWriter<JsonFileStream>;
using LibrarySink = json::BulkJsonSink<FileWriter, JsonFileStream>;

} // namespace

bool LibraryWriter::isWritableRawElement(const QByteArray& element) {
    if (element.contains('\0'))
        return false;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(element.constData(), size_t(element.size()));
    return !document.HasParseError() && document.IsObject();
}

void LibraryWriter::write(JsonFileStream& out, const QList<ZarnMap>& maps,
                          const QList<QByteArray>& unreadableMaps) {
    FileWriter writer(out);
    configurePretty(writer);
    LibrarySink sink(writer, out);
    writer.StartArray();
    for (const ZarnMap& map : maps)
        map.toJson(sink);
    for (const QByteArray& element : unreadableMaps)
        if (isWritableRawElement(element))
            writer.RawValue(element.constData(), size_t(element.size()), rapidjson::kObjectType);
    writer.EndArray();
    out.Flush();
}
