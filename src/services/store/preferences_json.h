#pragma once

#include "services/store/preferences.h"

#include <rapidjson/document.h>

// The preferences file's keys, for the store.
namespace preferences_json {

// Reads the known keys of a preferences object; missing keys and wrong types give defaults.
Preferences read(const rapidjson::Value& object);
// Sets every known key of `object` in place (an unset sort option is left as it is), keeping every
// other key and the order they were read in.
void writeInto(const Preferences& preferences, rapidjson::Document& object);

} // namespace preferences_json
