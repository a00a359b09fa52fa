/*
 * Picks, checks and encodes a picture for a node. pickNodeImage asks FileDialogs for one file. On
 * a worker thread it then reads the bytes, runs nodeImageProblem on them, and base64-encodes
 * accepted bytes along with a MIME type taken from the file name. nodeImageProblem checks in
 * rising cost: byte size first, then whether a reader accepts the data, then the size the header
 * declares, and last a full decode under an allocation limit.
 */
#include "widgets/canvas_menus/node_image_picker.h"

#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent>

// The type comes from the file name alone, not the content. "photo.JPG" gives image/jpeg.
QString imageMimeTypeFor(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("application/octet-stream");
}

QString nodeImageProblem(const QByteArray& bytes, const AppLocalizations& l10n,
                         const NodeImageLimits& limits) {
    if (bytes.size() > limits.maxFileBytes)
        return l10n.dialogImageTooLarge();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return l10n.dialogImageUnreadable();
    // The header's size first: a small file may claim a huge picture.
    const QSize size = reader.size();
    // Some readers report no size before decoding. In that case the dimension check is skipped and
    // only the allocation limit guards the decode.
    if (size.isValid() && (size.width() > limits.maxSide || size.height() > limits.maxSide ||
                           qint64(size.width()) * size.height() > limits.maxPixels))
        return l10n.dialogImageTooLarge();
    // The header may also lie; the allocation limit stops the decoder itself (in MB).
    reader.setAllocationLimit(int(limits.maxPixels * 4 / (1024 * 1024)) + 1);
    const QImage image = reader.read();
    if (image.isNull())
        return l10n.dialogImageUnreadable();
    return {};
}

QFuture<NodeImagePick> pickNodeImage(FileDialogs& dialogs, const AppLocalizations& l10n,
                                     const NodeImageLimits& limits) {
    const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                 QStringLiteral("webp"), QStringLiteral("gif")};
    // The worker reads the texts through this pointer, so the localization object must outlive the
    // returned future.
    const AppLocalizations* texts = &l10n;
    return dialogs.openFile(l10n.dialogChooseNodeImage(), extensions, true)
        .then(QtFuture::Launch::Async,
              [texts, limits](const std::optional<OpenedFile>& file) {
                  NodeImagePick pick;
                  // A cancelled dialog yields a pick with neither a picture nor an error.
                  if (!file)
                      return pick;
                  const std::optional<QByteArray> bytes = tryReadOpenedFile(*file);
                  // An unreadable or empty file is treated like a cancel: no picture and no
                  // message.
                  if (!bytes || bytes->isEmpty())
                      return pick;
                  pick.error = nodeImageProblem(*bytes, *texts, limits);
                  if (!pick.error.isEmpty())
                      return pick;
                  const QString name = openedFileName(*file);
                  pick.image = PickedNodeImage{bytes->toBase64(), imageMimeTypeFor(name), name};
                  return pick;
              })
        // A file that could not be read counts as no pick: nothing changes and nothing is said.
        .onFailed([] { return NodeImagePick{}; });
}
