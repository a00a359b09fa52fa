/*
 * Converts Preferences to and from a JSON object. read starts from the struct's defaults and takes
 * only keys that are present with the expected type, so a missing or mistyped key keeps its
 * default. writeInto updates the keys in an existing document in place, leaving its other members
 * untouched. Both directions walk the same table of six boolean keys.
 */
#include "services/store/preferences_json.h"

#include "models/json_io.h"
#include "models/tags.h"

namespace {

constexpr const char* kSortOptionKey = "homeSortOption";
constexpr const char* kTagCatalogKey = "tagCatalog";

struct Flag {
    const char* key;
    bool Preferences::*field;
};

// Each row pairs a JSON key with a pointer to its member; read and writeInto both loop over it, so
// a new boolean preference needs only a row here.
constexpr Flag kFlags[] = {
    {"autoOpenNodeLinks", &Preferences::autoOpenNodeLinks},
    {"autoArrangeNodes", &Preferences::autoArrangeNodes},
    {"preventNodeOverlap", &Preferences::preventNodeOverlap},
    {"rightAngleEdges", &Preferences::rightAngleEdges},
    {"showCanvasGrid", &Preferences::showCanvasGrid},
    {"useSystemThemeInStage", &Preferences::useSystemThemeInStage},
};

const rapidjson::Value* findKey(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Overwrites an existing member instead of appending, since AddMember alone would add a second
// member with the same key.
void setKey(rapidjson::Document& object, const char* key, rapidjson::Value value) {
    auto& allocator = object.GetAllocator();
    const auto found = object.FindMember(key);
    if (found != object.MemberEnd())
        found->value = std::move(value);
    else
        object.AddMember(rapidjson::Value(key, allocator), std::move(value), allocator);
}

// Copies the UTF-8 bytes into the document's allocator, because `utf8` is destroyed when this
// returns.
rapidjson::Value text(const QString& value, rapidjson::Document::AllocatorType& allocator) {
    const QByteArray utf8 = value.toUtf8();
    return rapidjson::Value(utf8.constData(), rapidjson::SizeType(utf8.size()), allocator);
}

} // namespace

namespace preferences_json {

Preferences read(const rapidjson::Value& object) {
    Preferences preferences;
    if (!object.IsObject())
        return preferences;
    if (const rapidjson::Value* sort = findKey(object, kSortOptionKey); sort && sort->IsString())
        preferences.homeSortOption = json::toQString(*sort);
    for (const Flag& flag : kFlags) {
        if (const rapidjson::Value* value = findKey(object, flag.key); value && value->IsBool())
            preferences.*flag.field = value->GetBool();
    }
    QStringList catalog;
    if (const rapidjson::Value* tags = findKey(object, kTagCatalogKey); tags && tags->IsArray()) {
        for (const auto& element : tags->GetArray())
            if (element.IsString())
                catalog.append(json::toQString(element));
    }
    preferences.tagCatalog = tags::normalized(catalog);
    return preferences;
}

void writeInto(const Preferences& preferences, rapidjson::Document& object) {
    auto& allocator = object.GetAllocator();
    // When unset, an existing key in the document is left as it was, not removed.
    if (preferences.homeSortOption)
        setKey(object, kSortOptionKey, text(*preferences.homeSortOption, allocator));
    for (const Flag& flag : kFlags)
        setKey(object, flag.key, rapidjson::Value(preferences.*flag.field));
    // Normalised on both read and write, so a catalog edited by hand in the file still comes back
    // in one form.
    const QStringList catalog = tags::normalized(preferences.tagCatalog);
    rapidjson::Value array(rapidjson::kArrayType);
    array.Reserve(rapidjson::SizeType(catalog.size()), allocator);
    for (const QString& tag : catalog)
        array.PushBack(text(tag, allocator), allocator);
    setKey(object, kTagCatalogKey, std::move(array));
}

} // namespace preferences_json
