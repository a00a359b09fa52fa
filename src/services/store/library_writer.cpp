/*
 * Streams the library as one indented JSON array through a sink over the caller's stream. Each map
 * serialises itself first, then each kept raw element that still parses as a single object is
 * copied in unchanged, and the stream is flushed last.
 */
#include "services/store/library_writer.h"

#include "models/pretty_json_sink.h"

#include <rapidjson/document.h>

bool LibraryWriter::isWritableRawElement(const QByteArray& element) {
    if (element.contains('\0'))
        return false;
    rapidjson::Document document;
    // Iterative, so a deeply nested element cannot exhaust the stack; a second value after the
    // object is a parse error.
    document.Parse<rapidjson::kParseIterativeFlag>(element.constData(), size_t(element.size()));
    return !document.HasParseError() && document.IsObject();
}

void LibraryWriter::write(JsonFileStream& out, const QList<ZarnMap>& maps,
                          const QList<QByteArray>& unreadableMaps) {
    json::PrettyJsonSink<JsonFileStream> sink(out);
    sink.startArray();
    for (const ZarnMap& map : maps)
        map.toJson(sink);
    for (const QByteArray& element : unreadableMaps)
        if (isWritableRawElement(element))
            sink.raw(element.constData(), element.size());
    sink.endArray();
    // Write errors are kept in `out`, not thrown: the caller checks failed() afterwards.
    out.Flush();
}
