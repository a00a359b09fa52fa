/*
 * Implements ZarnNode: the image test, change-copies and JSON reading and writing. copyWith
 * applies the given values and then the clear flags, and always wraps the result in a new data
 * block. toJson writes all seventeen keys in declaration order and writes null for absent
 * optionals. fromJson reads the same keys through slots indexed like kKeys, using defaults for
 * missing values and clamping colorIndex to int.
 */
#include "models/zarn_node.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

constexpr const char* kContext = "node";

// The key is always written, so an absent value and a cleared value both come out as null, never
// as a missing key.
template <json::KeyLiteral Key> void writeOptional(JsonSink& sink, const std::optional<QString>& value) {
    json::key<Key>(sink);
    if (value)
        sink.string(*value);
    else
        sink.null();
}

// This is the same as the string overload for numbers. imageData holds bytes, which neither
// overload takes, so toJson writes it inline.
template <json::KeyLiteral Key> void writeOptional(JsonSink& sink, const std::optional<double>& value) {
    json::key<Key>(sink);
    if (value)
        sink.real(*value);
    else
        sink.null();
}

// Besides the four JSON whitespace characters, form feed and vertical tab also count as blank.
bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

ZarnNode::ZarnNode() : d(new Data) {}

ZarnNode::ZarnNode(ZarnNodeFields fields) : d(new Data(std::move(fields))) {}

// An absent payload gives false, and so does one made only of blanks such as "  \n". "  A" gives
// true as soon as the scan reaches the A.
bool ZarnNode::hasImage() const {
    if (!d->imageData)
        return false;
    // base64 is ASCII, so a byte scan is enough; avoids copying a large payload to trim it.
    for (char c : *d->imageData)
        if (!isJsonSpace(c))
            return true;
    return false;
}

ZarnNode ZarnNode::copyWith(const ZarnNodeChanges& c) const {
    // Starts from a full copy of the fields. Assignments run first and the clear flags after, so a
    // clear flag wins over a value set in the same call.
    ZarnNodeFields f = *d;
    if (c.text)
        f.text = *c.text;
    if (c.positionX)
        f.positionX = *c.positionX;
    if (c.positionY)
        f.positionY = *c.positionY;
    if (c.colorIndex)
        f.colorIndex = *c.colorIndex;
    // These optionals are assigned whole, and only when they hold a value, so the effect is the
    // same as dereferencing them.
    if (c.width)
        f.width = c.width;
    if (c.height)
        f.height = c.height;
    if (c.notes)
        f.notes = c.notes;
    if (c.link)
        f.link = c.link;
    if (c.imageData)
        f.imageData = c.imageData;
    if (c.imageMimeType)
        f.imageMimeType = c.imageMimeType;
    if (c.imageName)
        f.imageName = c.imageName;
    if (c.parentId)
        f.parentId = c.parentId;
    if (c.manualOffsetX)
        f.manualOffsetX = *c.manualOffsetX;
    if (c.manualOffsetY)
        f.manualOffsetY = *c.manualOffsetY;
    if (c.textStyles)
        f.textStyles = *c.textStyles;
    if (c.clearNotes)
        f.notes.reset();
    if (c.clearLink)
        f.link.reset();
    // Setting imageData alone keeps the previous MIME type and name. Only clearImage drops all
    // three.
    if (c.clearImage) {
        f.imageData.reset();
        f.imageMimeType.reset();
        f.imageName.reset();
    }
    if (c.clearParentId)
        f.parentId.reset();
    // The offsets are plain doubles, so clearing means setting them back to 0.
    if (c.clearManualOffset) {
        f.manualOffsetX = 0;
        f.manualOffsetY = 0;
    }
    // Always a new block: isSameAs against the source is false even for empty changes.
    return ZarnNode(std::move(f));
}

void ZarnNode::toJson(JsonSink& sink) const {
    sink.startObject();
    json::key<"id">(sink);
    sink.string(d->id);
    json::key<"text">(sink);
    sink.string(d->text);
    json::key<"positionX">(sink);
    sink.real(d->positionX);
    json::key<"positionY">(sink);
    sink.real(d->positionY);
    json::key<"colorIndex">(sink);
    sink.integer(d->colorIndex);
    json::key<"isCollapsed">(sink);
    sink.boolean(d->isCollapsed);
    writeOptional<"width">(sink, d->width);
    writeOptional<"height">(sink, d->height);
    writeOptional<"notes">(sink, d->notes);
    writeOptional<"link">(sink, d->link);
    json::key<"imageData">(sink);
    // The stored base64 bytes are written directly, with no conversion to QString.
    if (d->imageData)
        sink.stringUtf8(*d->imageData);
    else
        sink.null();
    writeOptional<"imageMimeType">(sink, d->imageMimeType);
    writeOptional<"imageName">(sink, d->imageName);
    writeOptional<"parentId">(sink, d->parentId);
    json::key<"manualOffsetX">(sink);
    sink.real(d->manualOffsetX);
    json::key<"manualOffsetY">(sink);
    sink.real(d->manualOffsetY);
    json::key<"textStyles">(sink);
    sink.startArray();
    // Ranges are written as stored, with no clamping to the text.
    for (const auto& style : d->textStyles)
        style.toJson(sink);
    sink.endArray();
    sink.endObject();
}

ZarnNode ZarnNode::fromJson(const rapidjson::Value& o) {
    if (!o.IsObject())
        throw JsonReadError(QStringLiteral("node: must be an object"));
    static constexpr const char* kKeys[] = {
        "id",        "text",     "positionX",     "positionY",     "colorIndex", "isCollapsed",
        "width",     "height",   "notes",         "link",          "imageData",  "imageMimeType",
        "imageName", "parentId", "manualOffsetX", "manualOffsetY", "textStyles"};
    // Each v[i] pairs with kKeys[i]; reordering one without the other reads the wrong key.
    json::KeySlots v(kKeys, int(std::size(kKeys)));
    v.read(o);
    ZarnNodeFields f;
    f.id = json::requiredString(v[0], "id", kContext);
    f.text = json::stringOr(v[1], "text", QString(), kContext);
    f.positionX = json::numberOr(v[2], "positionX", 0, kContext);
    f.positionY = json::numberOr(v[3], "positionY", 0, kContext);
    // integerOr yields a 64-bit value, which is clamped into int. For example, 5000000000 becomes
    // 2147483647.
    f.colorIndex =
        int(std::clamp<qint64>(json::integerOr(v[4], "colorIndex", 0, kContext), INT_MIN, INT_MAX));
    f.isCollapsed = json::boolOr(v[5], "isCollapsed", false, kContext);
    f.width = json::optionalNumber(v[6], "width", kContext);
    f.height = json::optionalNumber(v[7], "height", kContext);
    f.notes = json::optionalString(v[8], "notes", kContext);
    f.link = json::optionalString(v[9], "link", kContext);
    // Kept as UTF-8 bytes, matching the stringUtf8 write above.
    f.imageData = json::optionalUtf8(v[10], "imageData", kContext);
    f.imageMimeType = json::optionalString(v[11], "imageMimeType", kContext);
    f.imageName = json::optionalString(v[12], "imageName", kContext);
    f.parentId = json::optionalString(v[13], "parentId", kContext);
    f.manualOffsetX = json::numberOr(v[14], "manualOffsetX", 0, kContext);
    f.manualOffsetY = json::numberOr(v[15], "manualOffsetY", 0, kContext);
    // Style entries that are not objects are skipped, so ZarnTextStyleRange::fromJson only ever
    // sees objects from here.
    if (const auto* styles = json::optionalArray(v[16], "textStyles", kContext)) {
        f.textStyles.reserve(styles->Size());
        for (const auto& s : styles->GetArray())
            if (s.IsObject())
                f.textStyles.append(ZarnTextStyleRange::fromJson(s));
    }
    return ZarnNode(std::move(f));
}
