#pragma once

#include "models/json_io.h"

#include <QList>

#include <optional>

// One styled range of a node's text, in UTF-16 code units, half-open.
class ZarnTextStyleRange {
public:
    ZarnTextStyleRange() = default;
    ZarnTextStyleRange(int start, int end, std::optional<double> fontSize = std::nullopt, bool bold = false,
                       bool italic = false, bool underline = false)
        : m_start(start), m_end(end), m_fontSize(fontSize), m_bold(bold), m_italic(italic),
          m_underline(underline) {}

    int start() const { return m_start; }
    int end() const { return m_end; }
    std::optional<double> fontSize() const { return m_fontSize; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }
    // True when the range carries at least one style.
    bool hasStyle() const { return m_fontSize.has_value() || m_bold || m_italic || m_underline; }

    bool operator==(const ZarnTextStyleRange&) const = default;

    void toJson(JsonSink& sink) const;
    static ZarnTextStyleRange fromJson(const rapidjson::Value& object);

private:
    int m_start = 0;
    int m_end = 0;
    std::optional<double> m_fontSize;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
};

// The styled ranges that fall inside a text of `length` units, clamped to it, in their given order;
// ranges without a style or left empty by the clamp are dropped.
QList<ZarnTextStyleRange> clampedTextStyles(const QList<ZarnTextStyleRange>& ranges, int length);
