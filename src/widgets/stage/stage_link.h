#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The address a node's link stands for: a file path as a local file, a link with a scheme as it
// is, anything else as a web address ("example.org" -> "https://example.org"); none when neither
// parses.
std::optional<QUrl> normalizeStageLink(const QString& text);
