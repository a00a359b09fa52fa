#include "utils/preflight_check.h"

#include "l10n/app_localizations.h"
#include "painting/picture_decode.h"
#include "utils/node_layout.h"
#include "utils/node_text_style.h"
#include "utils/stage_view.h"
#include "utils/talk_route.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
// Decoding is only a test: a small target keeps a large photo cheap.
const QSize kDecodeProbe(64, 64);
} // namespace

namespace PreflightCheck {

double smallestTextPx(const ZarnNode& node, double stageFontScale) {
    double smallest = NodeTextStyle().fontSize;
    const qsizetype length = node.text().size();
    for (const ZarnTextStyleRange& range : node.textStyles()) {
        // Only ranges that style some of the text count.
        if (range.fontSize() && *range.fontSize() > 0 && range.start() < length &&
            range.end() > range.start())
            smallest = std::min(smallest, *range.fontSize());
    }
    const QSizeF size = NodeLayout::sizeFor(node) * stageFontScale;
    return smallest * stageFontScale * StageView::readableScale(projector, size);
}

QList<PreflightFinding> run(const ZarnMap& map, const AppLocalizations& l10n, double stageFontScale,
                            const MisspelledWords& misspelled) {
    QList<PreflightFinding> findings;
    const TalkRoute route = TalkRoute::of(map);
    for (const TalkRoute::Entry& entry : route.entries()) {
        const ZarnNode* node = map.findNode(entry.nodeId);
        if (!node)
            continue;
        const QString link = node->link().value_or(QString()).trimmed();
        if (!link.isEmpty()) {
            const QUrl url(link, QUrl::StrictMode);
            if (!url.isValid())
                findings.append(
                    {PreflightKind::linkInvalid, node->id(), l10n.editorPreflightLinkInvalid(link)});
            else if (url.scheme().isEmpty())
                findings.append(
                    {PreflightKind::linkWithoutScheme, node->id(), l10n.editorPreflightLinkNoScheme(link)});
        }
        if (node->hasImage() && PictureDecode::decodeBase64(node->imageData(), kDecodeProbe).isNull())
            findings.append({PreflightKind::brokenPicture, node->id(), l10n.editorPreflightBrokenPicture()});
        if (misspelled) {
            QStringList words =
                misspelled(node->text() + QLatin1Char('\n') + node->notes().value_or(QString()));
            words.removeDuplicates();
            if (!words.isEmpty())
                findings.append({PreflightKind::misspelledWords, node->id(),
                                 l10n.writingPreflightMisspelled(words.join(QLatin1String(", ")))});
        }
        if (node->text().trimmed().isEmpty()) {
            if (!node->hasImage())
                findings.append({PreflightKind::emptyNode, node->id(), l10n.editorPreflightEmptyNode()});
            continue;
        }
        const double px = smallestTextPx(*node, stageFontScale);
        if (px < minReadablePx)
            findings.append({PreflightKind::smallText, node->id(),
                             l10n.editorPreflightSmallText(QString::number(std::floor(px * 10) / 10))});
    }
    return findings;
}

} // namespace PreflightCheck
