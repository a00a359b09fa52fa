/*
 * Turns clipboard forms the fragment reader does not take into forms it does. HTML lists become
 * tab-indented plain text, read through a Qt text document that never loads resources. Image data
 * becomes a picture record that holds either the offered PNG or JPEG bytes or a decoded image,
 * which is encoded as PNG only when asked. The HTML item count is a cheap string scan meant to run
 * before the costlier parse.
 */
#include "screens/editor_clipboard_forms.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>

namespace {

// Pasted HTML may name pictures and style sheets on the disk or the network; none of it is read.
class InertDocument final : public QTextDocument {
protected:
    // An empty variant for every resource request means no image, style sheet or other URL in the
    // HTML is ever fetched.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Each block becomes one outline line. Separators and tabs turn into spaces, because a tab would
// read as an extra level and a line break as a new item. simplified then trims the line and
// collapses runs of spaces.
QString lineOf(const QTextBlock& block) {
    QString text = block.text();
    text.replace(QChar::LineSeparator, u' ');
    text.replace(QChar::ParagraphSeparator, u' ');
    text.replace(u'\t', u' ');
    text.remove(QChar::ObjectReplacementCharacter); // pictures and other objects
    return text.simplified();
}

} // namespace

namespace clipboard_forms {

// The scan stops as soon as the count passes limit; with limit 2 it stops at the third "<li". Each
// search resumes three characters on, just past the match it found.
bool htmlHasMoreItemsThan(const QString& html, int limit) {
    int items = 0;
    for (qsizetype at = html.indexOf(QLatin1String("<li"), 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(QLatin1String("<li"), at + 3, Qt::CaseInsensitive)) {
        if (++items > limit)
            return true;
    }
    return false;
}

QString htmlListOutline(const QString& html) {
    // Without any "<li" in the HTML, no document is built.
    if (!html.contains(QLatin1String("<li"), Qt::CaseInsensitive))
        return {};
    InertDocument document;
    document.setHtml(html);
    QString outline;
    bool anyList = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = lineOf(block);
        if (text.isEmpty())
            continue;
        int depth = 0;
        if (const QTextList* list = block.textList()) {
            anyList = true;
            // Qt gives a top-level list indent 1 and each nested level one more, so a top-level
            // item gets no tab and an item nested once gets one.
            depth = std::max(0, list->format().indent() - 1);
        }
        outline += QString(depth, u'\t') + text + u'\n';
    }
    // Text without any list counts as no outline, so plain paragraphs are left to the other
    // readers.
    return anyList ? outline : QString();
}

// Data carrying any text is left to the text readers. Offered PNG bytes win over JPEG, and both
// win over the toolkit's decoded image, which is kept as an image and labelled image/png for later
// encoding.
std::optional<ClipboardPicture> barePicture(const QMimeData& data) {
    if (data.hasText())
        return std::nullopt;
    for (const char* type : {"image/png", "image/jpeg"}) {
        const QString name = QString::fromLatin1(type);
        if (data.hasFormat(name)) {
            QByteArray bytes = data.data(name);
            if (!bytes.isEmpty())
                return ClipboardPicture{std::move(bytes), name, {}};
        }
    }
    if (!data.hasImage())
        return std::nullopt;
    QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return std::nullopt;
    return ClipboardPicture{{}, QStringLiteral("image/png"), std::move(image)};
}

QByteArray ClipboardPicture::encoded() const {
    // Offered bytes are returned unchanged; with no bytes and no image the result is empty. A
    // failed PNG save also returns empty, which the caller reports as an unreadable picture.
    if (!bytes.isEmpty() || image.isNull())
        return bytes;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

} // namespace clipboard_forms
