#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <optional>

class AppLocalizations;
class FileDialogs;

// A picture chosen for a node, ready for the controller.
struct PickedNodeImage {
    QByteArray imageData; // base64 of the file's bytes
    QString imageMimeType;
    QString imageName;
};

// The outcome of a pick: a picture, an error to show, or neither (cancelled, nothing chosen).
struct NodeImagePick {
    std::optional<PickedNodeImage> image;
    QString error;
};

// "image/jpeg" for jpg and jpeg, "image/png", "image/webp", "image/gif", else
// "application/octet-stream"; the extension is compared in lower case.
QString imageMimeTypeFor(const QString& fileName);

// Limits on a node picture; beyond them the picture is refused rather than stored in the library.
struct NodeImageLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    qint64 maxPixels = 50LL * 1000 * 1000;
    int maxSide = 20000;
};

// Empty when the bytes decode as a picture within the limits, else the message to show. Decodes
// the whole picture (the first frame of an animation), under an allocation limit.
QString nodeImageProblem(const QByteArray& bytes, const AppLocalizations& l10n,
                         const NodeImageLimits& limits = {});

// Asks for one picture file, then reads, checks and encodes it off the interface thread.
QFuture<NodeImagePick> pickNodeImage(FileDialogs& dialogs, const AppLocalizations& l10n,
                                     const NodeImageLimits& limits = {});
