#pragma once

#include "models/zarn_map.h"

#include <QFuture>
#include <optional>

class QObject;
class UiContext;

// "Speaker script" from the export menu: the PDF is laid out on a worker in the interface language,
// on the system's paper size, then the save dialog asks where it goes; the future gives the path,
// or nullopt when cancelled.
QFuture<std::optional<QString>> exportSpeakerScript(UiContext& context, const ZarnMap& map, QObject* owner);
