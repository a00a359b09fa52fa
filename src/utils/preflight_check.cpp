/*
 * Runs the check before presenting a map. Each node on the talk route is tested for link problems,
 * a picture that fails to decode, misspelled words, blank text, and text too small on the imagined
 * projector. Then each attached reference document is judged readable, damaged or encrypted.
 * Findings are appended in route order, with a node's findings in the order of those tests,
 * followed by document findings in the map's order. The caller supplies picture decoding, spelling
 * and, optionally, a document probe; without a probe, the light byte check in this file decides.
 */
#include "utils/preflight_check.h"

#include "l10n/app_localizations.h"
#include "services/formats/reference_document_preview_service.h"
#include "utils/link_check.h"
#include "utils/node_layout.h"
#include "utils/node_text_style.h"
#include "utils/stage_view.h"
#include "utils/talk_route.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Where a PDF's header and end mark may lie.
constexpr qsizetype kPdfHeaderWindow = 1024;
constexpr qsizetype kPdfTrailerWindow = 2048;
// The compound-file signature: an Office file kept in an encrypted container.
const QByteArray kCompoundFileMagic = QByteArray::fromHex("D0CF11E0A1B11AE1");

// Turns the link's classification into at most one finding; empty links, addresses and file paths
// pass. The trimmed link is both classified and quoted in the message.
std::optional<PreflightFinding> linkFinding(const ZarnNode& node, const AppLocalizations& l10n) {
    const QString link = node.link().value_or(QString()).trimmed();
    switch (LinkCheck::classify(link)) {
    case LinkKind::empty:
    case LinkKind::address:
    case LinkKind::filePath:
        return std::nullopt;
    case LinkKind::bareAddress:
        return PreflightFinding{PreflightKind::linkWithoutScheme, node.id(),
                                l10n.editorPreflightLinkNoScheme(link)};
    case LinkKind::invalid:
        return PreflightFinding{PreflightKind::linkInvalid, node.id(), l10n.editorPreflightLinkInvalid(link)};
    case LinkKind::notAnAddress:
        return PreflightFinding{PreflightKind::linkNotAddress, node.id(),
                                l10n.editorPreflightLinkNotAddress(link)};
    }
    // Reached only for a LinkKind value the switch does not list.
    return std::nullopt;
}

} // namespace

namespace PreflightCheck {

// Either the MIME type or a case-insensitive .pdf name is enough, so a PDF with a generic MIME
// type is still checked by its bytes.
bool isPdf(const ReferenceDocument& document) {
    return document.mimeType() == QLatin1String("application/pdf") ||
           document.name().toLower().endsWith(QLatin1String(".pdf"));
}

DocumentState lightDocumentState(const ReferenceDocument& document) {
    // Bytes kept beside the map (an archive being read) are not judged here.
    if (document.data().isEmpty() && document.assetPath())
        return DocumentState::readable;
    // Whitespace is removed first so that line-wrapped base64 still decodes under the strict mode
    // below.
    QByteArray base64 = document.data();
    base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Any decoding error, or an empty result, marks the document damaged whatever its type.
    if (!decoded || decoded.decoded.isEmpty())
        return DocumentState::damaged;
    const QByteArray& bytes = decoded.decoded;
    // The header must appear within the first 1024 bytes and the end mark within the last 2048, so
    // a file cut off before its end mark fails the second test.
    if (isPdf(document)) {
        if (!bytes.left(kPdfHeaderWindow).contains("%PDF-") ||
            !bytes.right(kPdfTrailerWindow).contains("%%EOF"))
            return DocumentState::damaged;
        return DocumentState::readable;
    }
    const QString name = document.name().toLower();
    // Word is recognised by either extension or by a MIME type containing "word"; any other type
    // is reported readable once it decodes.
    const bool word = name.endsWith(QLatin1String(".docx")) || name.endsWith(QLatin1String(".doc")) ||
                      document.mimeType().contains(QLatin1String("word"));
    if (!word)
        return DocumentState::readable; // no preview is expected
    // A password-protected .docx is not a ZIP but a compound file holding the encrypted package.
    if (name.endsWith(QLatin1String(".docx")) && bytes.startsWith(kCompoundFileMagic))
        return DocumentState::encrypted;
    // Only a .docx name is tested for the encrypted container; a .doc, or a file known as Word
    // only by MIME type, goes straight to the preview. No preview, or a preview without
    // paragraphs, counts as damaged.
    const std::optional<ReferenceDocumentTextPreview> preview =
        ReferenceDocumentPreviewService::buildPreview(document);
    return preview && !preview->paragraphs.isEmpty() ? DocumentState::readable : DocumentState::damaged;
}

// Starts from the default style's font size and lowers it to the smallest positive size among
// non-empty ranges that start inside the text. The result is multiplied by the stage text scale
// and by the zoom the stage would use for this node on the projector, e.g. a 12 range at scale 1
// and zoom 1.5 gives 18 px.
double smallestTextPx(const ZarnNode& node, double stageFontScale) {
    double smallest = NodeTextStyle().fontSize;
    const qsizetype length = node.text().size();
    for (const ZarnTextStyleRange& range : node.textStyles()) {
        // Only ranges that style some of the text count.
        if (range.fontSize() && *range.fontSize() > 0 && range.start() < length &&
            range.end() > range.start())
            smallest = std::min(smallest, *range.fontSize());
    }
    // The box is measured from the node's own text and then enlarged by the text scale, so a
    // larger scale raises the font but can lower the zoom.
    const QSizeF size = NodeLayout::sizeFor(node) * stageFontScale;
    return smallest * stageFontScale * StageView::readableScale(projector, size);
}

QList<PreflightFinding> run(const ZarnMap& map, const AppLocalizations& l10n,
                            const PictureCheck& pictureDecodes, double stageFontScale,
                            const DocumentProbe& probe, const MisspelledWords& misspelled) {
    QList<PreflightFinding> findings;
    // Only nodes reached by the route are checked; entries whose node the map no longer finds are
    // skipped.
    const TalkRoute route = TalkRoute::of(map);
    for (const TalkRoute::Entry& entry : route.entries()) {
        const ZarnNode* node = map.findNode(entry.nodeId);
        if (!node)
            continue;
        if (std::optional<PreflightFinding> finding = linkFinding(*node, l10n))
            findings.append(*finding);
        if (node->hasImage() && !pictureDecodes(*node->imageData()))
            findings.append({PreflightKind::brokenPicture, node->id(), l10n.editorPreflightBrokenPicture()});
        // Text and notes reach the spelling callback as one string joined by a newline; duplicates
        // are removed so each word is named once in the message.
        if (misspelled) {
            QStringList words =
                misspelled(node->text() + QLatin1Char('\n') + node->notes().value_or(QString()));
            words.removeDuplicates();
            if (!words.isEmpty())
                findings.append({PreflightKind::misspelledWords, node->id(),
                                 l10n.writingPreflightMisspelled(words.join(QLatin1String(", ")))});
        }
        // A picture node with blank text is not reported empty, but like every blank node it skips
        // the size test; the earlier tests have already run for it.
        if (node->text().trimmed().isEmpty()) {
            if (!node->hasImage())
                findings.append({PreflightKind::emptyNode, node->id(), l10n.editorPreflightEmptyNode()});
            continue;
        }
        const double px = smallestTextPx(*node, stageFontScale);
        // The shown size is rounded down to one decimal, so 17.96 reads 17.9 and never looks like
        // the 18 it failed to reach.
        if (px < minReadablePx)
            findings.append({PreflightKind::smallText, node->id(),
                             l10n.editorPreflightSmallText(QString::number(std::floor(px * 10) / 10))});
    }
    for (const ReferenceDocument& document : map.referenceDocuments()) {
        // Readable documents add nothing; the other findings carry the document id and an empty
        // node id.
        switch (probe ? probe(document) : lightDocumentState(document)) {
        case DocumentState::readable:
            break;
        case DocumentState::damaged:
            findings.append({PreflightKind::documentDamaged, QString(), l10n.editorPreflightDocumentDamaged(),
                             document.id()});
            break;
        case DocumentState::encrypted:
            findings.append({PreflightKind::documentEncrypted, QString(),
                             l10n.editorPreflightDocumentEncrypted(), document.id()});
            break;
        }
    }
    return findings;
}

} // namespace PreflightCheck
