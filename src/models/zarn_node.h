#pragma once

#include "models/json_io.h"
#include "models/zarn_text_style_range.h"

#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <optional>

// Every field of a node, in declaration (and JSON key) order. Used to build a node from scratch,
// e.g. `ZarnNode({.id = id, .text = "Idea"})`, or to rebuild one with a field copyWith cannot clear.
struct ZarnNodeFields {
    QString id;
    QString text;
    double positionX = 0;
    double positionY = 0;
    int colorIndex = 0;
    bool isCollapsed = false;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<QString> notes;
    std::optional<QString> link;
    std::optional<QByteArray> imageData; // base64 text, kept as read (decoded only when drawn)
    std::optional<QString> imageMimeType;
    std::optional<QString> imageName;
    std::optional<QString> parentId;
    double manualOffsetX = 0;
    double manualOffsetY = 0;
    QList<ZarnTextStyleRange> textStyles;

    bool operator==(const ZarnNodeFields&) const = default;
};

struct ZarnNodeChanges {
    std::optional<QString> text;
    std::optional<double> positionX;
    std::optional<double> positionY;
    std::optional<int> colorIndex;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<QString> notes;
    std::optional<QString> link;
    std::optional<QByteArray> imageData;
    std::optional<QString> imageMimeType;
    std::optional<QString> imageName;
    std::optional<QString> parentId;
    std::optional<double> manualOffsetX;
    std::optional<double> manualOffsetY;
    std::optional<QList<ZarnTextStyleRange>> textStyles;
    bool clearNotes = false;
    bool clearLink = false;
    bool clearImage = false; // picture, its MIME type and its name together
    bool clearParentId = false;
    bool clearManualOffset = false; // wins over offsets given in the same call
};

// One node of a map. Immutable; copies share one block of data, so a copy costs a reference count.
class ZarnNode {
public:
    ZarnNode();
    explicit ZarnNode(ZarnNodeFields fields);

    const ZarnNodeFields& fields() const { return *d; }

    const QString& id() const { return d->id; }
    const QString& text() const { return d->text; }
    double positionX() const { return d->positionX; }
    double positionY() const { return d->positionY; }
    int colorIndex() const { return d->colorIndex; }
    bool isCollapsed() const { return d->isCollapsed; }
    const std::optional<double>& width() const { return d->width; }
    const std::optional<double>& height() const { return d->height; }
    const std::optional<QString>& notes() const { return d->notes; }
    const std::optional<QString>& link() const { return d->link; }
    const std::optional<QByteArray>& imageData() const { return d->imageData; }
    const std::optional<QString>& imageMimeType() const { return d->imageMimeType; }
    const std::optional<QString>& imageName() const { return d->imageName; }
    const std::optional<QString>& parentId() const { return d->parentId; }
    double manualOffsetX() const { return d->manualOffsetX; }
    double manualOffsetY() const { return d->manualOffsetY; }
    const QList<ZarnTextStyleRange>& textStyles() const { return d->textStyles; }

    // True when imageData, trimmed, is not empty.
    bool hasImage() const;

    ZarnNode copyWith(const ZarnNodeChanges& changes) const;

    // Same data block: a cheap test that nothing changed.
    bool isSameAs(const ZarnNode& other) const { return d == other.d; }
    // Same values, whether or not the data block is shared.
    bool hasSameFields(const ZarnNode& other) const { return d == other.d || fields() == other.fields(); }

    void toJson(JsonSink& sink) const;
    static ZarnNode fromJson(const rapidjson::Value& object);

private:
    struct Data : QSharedData, ZarnNodeFields {
        Data() = default;
        explicit Data(ZarnNodeFields f) : ZarnNodeFields(std::move(f)) {}
    };
    QSharedDataPointer<Data> d;
};
