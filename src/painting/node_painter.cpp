/*
 * Paints one node box, either in the canvas look or in an exported sheet look. paint rejects bad
 * bodies, picks the picture cache and hands sheet looks to paintSheetNode. The canvas path draws
 * the shadow, fill and inset state border, then, unless editing, the content (a picture with
 * caption, or styled text) and the notes badge. Text too small on screen becomes bars instead of a
 * layout; layouts come from NodeTextLayout's cache and pictures from PictureCache at zoom-stepped
 * sizes. paint and paintSheetNode wrap their work in save and restore.
 */
#include "painting/node_painter.h"

#include "painting/box_shadow.h"
#include "painting/node_palette.h"
#include "painting/node_text_layout.h"
#include "painting/picture_cache.h"
#include "painting/sheet_style.h"
#include "painting/sheet_text.h"
#include "utils/node_layout.h"
#include "utils/text_measurer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kShadowBlur = 12;
// A body shorter than 24 device pixels on screen gets no shadow (see paint).
constexpr double kMinShadowedHeight = 24;
constexpr QPointF kShadowOffset{0, 5};
constexpr double kBadgeDiameter = 28; // a 14 icon, 5 of padding and a 2-wide border all round
constexpr double kBadgeIcon = 14;

// How many device pixels one unit covers under the painter's transform.
double deviceScale(const QPainter& painter) {
    const QTransform t = painter.combinedTransform();
    // The square root of the 2x2 determinant is the geometric mean of the x and y scales, so a
    // uniform 2x zoom gives determinant 4 and scale 2. A degenerate or non-finite transform falls
    // back to 1.
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

// The node's trimmed text with its style ranges moved by the white space cut at the start.
struct TrimmedText {
    QString text;
    QList<ZarnTextStyleRange> styles;
};

TrimmedText trimmedText(const ZarnNode& node) {
    const QString& full = node.text();
    // Counts the leading white space, so that style offsets can be shifted by exactly what
    // trimmed() removes at the front.
    qsizetype lead = 0;
    while (lead < full.size() && full.at(lead).isSpace())
        ++lead;
    TrimmedText result{full.trimmed(), {}};
    result.styles.reserve(node.textStyles().size());
    for (const ZarnTextStyleRange& r : node.textStyles()) {
        // With two leading spaces, for example, a range 2..7 becomes 0..5.
        result.styles.append(ZarnTextStyleRange(r.start() - int(lead), r.end() - int(lead), r.fontSize(),
                                                r.bold(), r.italic(), r.underline()));
    }
    return result;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor textColorOf(const NodePaintOptions& options) {
    // An invalid textColor means the theme's onSurface colour.
    return options.textColor.isValid() ? options.textColor : options.colors.onSurface;
}

double lineHeightOf(const NodeTextStyle& style) {
    // One line's height at scale 1, in painter units; legible multiplies it by the device scale.
    return TextMeasurer::lineHeight(style, 1);
}

// Text too small to read: a bar per line, so the node still shows how much it says.
void paintTextMark(QPainter& painter, const QRectF& area, int lines, double lineHeight, const QColor& color) {
    // Each bar is 42% of a line tall and centred in its line, and the block of lines is centred
    // vertically in the area.
    const double barHeight = lineHeight * 0.42;
    const double total = lines * lineHeight;
    double top = area.top() + (area.height() - total) / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.35));
    for (int i = 0; i < lines; ++i, top += lineHeight) {
        // The last of several lines is shorter (55% of the width against 85%), like the end of a
        // paragraph, while a single line stays at 85%.
        const double width = area.width() * (i + 1 == lines && lines > 1 ? 0.55 : 0.85);
        painter.drawRect(
            QRectF(area.center().x() - width / 2, top + (lineHeight - barHeight) / 2, width, barHeight));
    }
    painter.restore();
}

bool legible(const QPainter& painter, const NodePaintOptions& options) {
    // A threshold of 0 or less turns the check off. For example, a 20-unit line at zoom 0.25
    // covers 5 device pixels, which is under the default 6, so the text is drawn as marks.
    return options.minLegibleLinePixels <= 0 ||
           lineHeightOf(options.textStyle) * deviceScale(painter) >= options.minLegibleLinePixels;
}

// Styled text centred in `area`, limited to `maxLines` (0: unlimited); returns its height.
void paintStyledText(QPainter& painter, const TrimmedText& text, const QRectF& area, int maxLines,
                     const NodePaintOptions& options) {
    if (text.text.isEmpty())
        return;
    if (!legible(painter, options)) {
        // Lines are counted at scale 1 against the area width and capped by maxLines, as the real
        // layout would be.
        int lines = TextMeasurer::lineCount(text.text, options.textStyle, 1, Qt::LeftToRight, area.width());
        if (maxLines > 0)
            lines = std::min(lines, maxLines);
        paintTextMark(painter, area, lines, lineHeightOf(options.textStyle), textColorOf(options));
        return;
    }
    const auto layout =
        NodeTextLayout::get(text.text, text.styles, options.textStyle, area.width(), maxLines);
    // The layout is centred vertically by its own height, so a layout taller than the area starts
    // above the area's top.
    const double top = area.top() + (area.height() - layout->height()) / 2;
    layout->draw(painter, QPointF(area.left(), top), textColorOf(options));
}

// A picture frame with a torn corner: the picture is missing or could not be read.
void paintBrokenImage(QPainter& painter, const QPointF& centre, double size, const QColor& color) {
    // The points lie on a 24-unit grid centred on centre and scaled by u, and the pen width scales
    // with them.
    const double u = size / 24; // drawn on a 24-unit grid
    const QPointF o = centre - QPointF(12 * u, 12 * u);
    const auto at = [&](double x, double y) { return o + QPointF(x * u, y * u); };
    QPainterPath frame;
    frame.moveTo(at(13, 4));
    frame.lineTo(at(4, 4));
    frame.lineTo(at(4, 20));
    frame.lineTo(at(20, 20));
    frame.lineTo(at(20, 11));
    QPainterPath tear;
    tear.moveTo(at(15, 3));
    tear.lineTo(at(17, 7));
    tear.lineTo(at(15, 9));
    tear.lineTo(at(21, 9));
    QPainterPath hills;
    hills.moveTo(at(6, 17));
    hills.lineTo(at(10, 12));
    hills.lineTo(at(13, 15.5));
    hills.lineTo(at(15, 13.5));
    hills.lineTo(at(18, 17));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(frame);
    painter.drawPath(tear);
    painter.drawPath(hills);
    painter.restore();
}

// A page with lines of writing, the notes icon.
void paintNotesIcon(QPainter& painter, const QRectF& box, const QColor& color) {
    // u is 1/14 of the box width, so the icon keeps its proportions at any size; the third line
    // stops at 8 units instead of 10.
    const double u = box.width() / 14;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(box.adjusted(1.5 * u, 0.7 * u, -1.5 * u, -0.7 * u), 1.5 * u, 1.5 * u);
    for (int i = 0; i < 3; ++i) {
        const double y = box.top() + (4 + 3 * i) * u;
        const double right = i == 2 ? 8 : 10;
        painter.drawLine(QPointF(box.left() + 4 * u, y), QPointF(box.left() + right * u, y));
    }
    painter.restore();
}

// Pixel sizes asked of the picture cache come in steps of powers of two of the zoom, so zooming
// reuses a handful of decoded sizes.
QSize picturePixels(const QSizeF& area, double scale) {
    // The zoom is clamped to 1/16..4 and rounded up to a power of two: scale 0.3 gives step 0.5
    // and scale 1.5 gives 2, so a 200 x 100 area at 1.5 asks for 400 x 200 pixels.
    const double step = std::exp2(std::ceil(std::log2(std::clamp(scale, 1.0 / 16, 4.0))));
    // Each side is at least 1 pixel, so a tiny area never asks for an empty image.
    return QSize(std::max(1, int(std::ceil(area.width() * step))),
                 std::max(1, int(std::ceil(area.height() * step))));
}

void paintPictureArea(QPainter& painter, const ZarnNode& node, const QRectF& area,
                      const NodePaintOptions& options, PictureCache& pictures) {
    // An area squeezed to nothing, for example by a tall caption, draws no picture.
    if (area.height() <= 0 || area.width() <= 0)
        return;
    QPainterPath corners;
    corners.addRoundedRect(area, NodePainter::imageCornerRadius, NodePainter::imageCornerRadius);
    painter.save();
    // The translucent surface fill shows behind the broken-image icon and under any transparent
    // parts of the picture.
    painter.fillPath(corners, withOpacity(options.colors.surface, 0.54));
    const QImage picture =
        pictures.picture(node, picturePixels(area.size(), deviceScale(painter)), PictureFit::Cover);
    if (picture.isNull()) {
        paintBrokenImage(painter, area.center(), NodePainter::brokenImageIconSize,
                         options.colors.onSurfaceVariant);
    } else {
        painter.setClipPath(corners, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled up to cover the area with its aspect ratio kept and is then
        // centred; the rounded clip trims the overflow.
        const QSizeF cover = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), cover);
        target.moveCenter(area.center());
        painter.drawImage(target, picture);
    }
    painter.restore();
}

void paintImageContent(QPainter& painter, const ZarnNode& node, const QRectF& content, int maxLines,
                       const NodePaintOptions& options, PictureCache& pictures) {
    const TrimmedText caption = trimmedText(node);
    double captionHeight = 0;
    std::shared_ptr<const NodeTextLayout> layout;
    const bool readable = legible(painter, options);
    int markLines = 0;
    // The caption's height must be known first because the picture gets whatever height is left.
    // It comes from the real layout when the text is readable, or from the count of marked lines
    // when it is not.
    if (!caption.text.isEmpty()) {
        if (readable) {
            layout = NodeTextLayout::get(caption.text, caption.styles, options.textStyle, content.width(),
                                         maxLines);
            captionHeight = layout->height();
        } else {
            markLines =
                TextMeasurer::lineCount(caption.text, options.textStyle, 1, Qt::LeftToRight, content.width());
            if (maxLines > 0)
                markLines = std::min(markLines, maxLines);
            captionHeight = markLines * lineHeightOf(options.textStyle);
        }
    }
    // captionGap only counts when there is a caption. With content 200 tall and a caption 40 tall,
    // the picture is 200 - 50 = 150 tall and starts at content.top().
    const double captionPart = caption.text.isEmpty() ? 0 : captionHeight + NodePainter::captionGap;
    const double imageHeight = std::max(content.height() - captionPart, 0.0);
    // When the caption outgrows the content, imageHeight is 0 and top moves up so that the caption
    // block stays centred. For example, content 30 and caption 40 give top = content.top() - 10.
    const double top = content.top() + (content.height() - imageHeight - captionPart) / 2;
    paintPictureArea(painter, node, QRectF(content.left(), top, content.width(), imageHeight), options,
                     pictures);
    if (caption.text.isEmpty())
        return;
    const QRectF captionArea(content.left(), top + imageHeight + NodePainter::captionGap, content.width(),
                             captionHeight);
    // layout is set only for readable captions; otherwise the markLines counted above drive the
    // bars.
    if (layout)
        layout->draw(painter, captionArea.topLeft(), textColorOf(options));
    else
        paintTextMark(painter, captionArea, markLines, lineHeightOf(options.textStyle), textColorOf(options));
}

void paintNotesBadge(QPainter& painter, const QRectF& body, const NodePaintOptions& options) {
    const QRectF area = NodePainter::notesBadgeArea(body);
    // The 28-wide badge sits in the top-right corner of the 32-wide notes area, leaving 4 units at
    // its left and bottom.
    const QRectF badge(area.right() - kBadgeDiameter, area.top(), kBadgeDiameter, kBadgeDiameter);
    BoxShadow::paint(painter, badge, kBadgeDiameter / 2, QColor(0, 0, 0, 46), QPointF(0, 2), 8);
    painter.save();
    painter.setPen(QPen(options.colors.surface, 2));
    painter.setBrush(options.colors.primary);
    // Inset by 1 so that the 2-wide border stays within the 28-unit circle.
    painter.drawEllipse(badge.adjusted(1, 1, -1, -1));
    painter.restore();
    const QRectF icon(badge.center() - QPointF(kBadgeIcon / 2, kBadgeIcon / 2),
                      QSizeF(kBadgeIcon, kBadgeIcon));
    paintNotesIcon(painter, icon, options.colors.onPrimary);
}

// Baseline of a line whose box (height `boxHeight`) starts at `top`, glyphs centred in it.
double baselineIn(double top, double boxHeight, const QFontMetricsF& metrics) {
    // Centres ascent plus descent in the box and returns the baseline. With box 20, ascent 12 and
    // descent 4, the baseline is top + 2 + 12.
    return top + (boxHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

void paintSheetText(QPainter& painter, const QString& text, const QRectF& area) {
    if (text.isEmpty())
        return;
    // One per thread: a font's metrics load its engine into the font, and sheets are painted on
    // worker threads, one export beside another.
    static thread_local const QFont font = SheetStyle::font(SheetStyle::kNodeFontSize, true);
    // Line breaking and centring are measured with the layout text style, while the glyphs are
    // drawn with the sheet font.
    const NodeTextStyle style = NodeLayout::layoutTextStyle();
    const SheetText::Measure measure = [style](const QString& s) {
        return TextMeasurer::naturalWidth(s, style, 1, Qt::LeftToRight);
    };
    // SheetText::wrap receives the area height and a fit test for the area width built on measure.
    const QStringList lines =
        SheetText::wrap(text, area.height(), SheetText::fitsWithin(measure, area.width()));
    const QFontMetricsF metrics(font);
    // The block is centred vertically but never starts above the area's top, so an overflowing
    // block runs off the bottom.
    const double top =
        area.top() + std::max((area.height() - lines.size() * SheetStyle::kLineHeight) / 2, 0.0);
    painter.setFont(font);
    painter.setPen(SheetStyle::nodeTextColor());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lineTop = top + static_cast<double>(i) * SheetStyle::kLineHeight;
        // Each line is centred horizontally by the same measure that decided the wrap.
        const double x = area.center().x() - measure(lines.at(i)) / 2;
        painter.drawText(QPointF(x, baselineIn(lineTop, SheetStyle::kLineHeight, metrics)), lines.at(i));
    }
}

// The exported sheet's node: fixed light fills (index clamped), a thin grey border, plain bold text.
void paintSheetNode(QPainter& painter, const QRectF& box, const ZarnNode& node,
                    const NodePaintOptions& options, PictureCache& pictures) {
    const bool pdf = options.look == NodePaintOptions::Look::SheetPdf;
    QPainterPath outline;
    outline.addRoundedRect(box, SheetStyle::kCornerRadius, SheetStyle::kCornerRadius);

    QImage picture;
    // The geometry waits until the picture is fetched, because a PNG lays out a picture that does
    // not decode as a text node.
    bool imageNode = node.hasImage();
    if (imageNode) {
        const QRectF area = SheetStyle::nodeGeometry(box, true).imageArea;
        // One pixel per unit of the picture area, rounded up.
        const QSize pixels(static_cast<int>(std::ceil(area.width())),
                           static_cast<int>(std::ceil(area.height())));
        // The PDF keeps three times the sheet's resolution for print; the PNG needs one pixel per unit.
        picture = pdf ? pictures.picture(node, pixels * 3, PictureFit::Cover)
                      : pictures.picture(node, pixels, PictureFit::Stretch);
        // A PNG draws a picture that does not decode as a text node; the PDF keeps the space.
        imageNode = pdf || !picture.isNull();
    }
    // Chooses between image geometry (imageArea and textArea) and plain-text geometry, using the
    // final decision.
    const SheetStyle::NodeGeometry geometry = SheetStyle::nodeGeometry(box, imageNode);

    painter.save();
    painter.fillPath(outline, SheetStyle::nodeFill(node.colorIndex()));
    painter.strokePath(outline, QPen(SheetStyle::borderColor(),
                                     pdf ? SheetStyle::kPdfBorderWidth : SheetStyle::kBorderWidth));
    // The outline clip keeps the picture and the text inside the rounded box.
    painter.setClipPath(outline, Qt::IntersectClip);
    if (!picture.isNull()) {
        // The PDF covers and crops its triple-resolution picture inside rounded corners. The PNG
        // picture was fetched stretched to the area's pixels, so it is drawn straight into the
        // area.
        if (pdf) {
            QPainterPath corners;
            corners.addRoundedRect(geometry.imageArea, SheetStyle::kImageCornerRadius,
                                   SheetStyle::kImageCornerRadius);
            painter.save();
            painter.setClipPath(corners, Qt::IntersectClip);
            const QSizeF cover =
                QSizeF(picture.size()).scaled(geometry.imageArea.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), cover);
            target.moveCenter(geometry.imageArea.center());
            painter.drawImage(target, picture);
            painter.restore();
        } else {
            painter.drawImage(geometry.imageArea, picture);
        }
    }
    paintSheetText(painter, node.text().trimmed(), geometry.textArea);
    painter.restore();
}

} // namespace

double NodePainter::stateBorderWidth(const NodePaintOptions& options) {
    // 3 units when selected or highlighted, otherwise 1.
    return options.selected || options.highlighted ? 3 : 1;
}

QColor NodePainter::stateBorderColor(const NodePaintOptions& options) {
    // Highlight outranks selection, so a node that is both gets the tertiary colour.
    return options.highlighted ? options.colors.tertiary
           : options.selected  ? options.colors.primary
                               : options.colors.outlineVariant;
}

int NodePainter::maxLinesForHeight(bool stage, double height, double fontSize) {
    const double f = fontSize > 0 ? fontSize : (stage ? 18 : 16);
    // Each line takes 1.18 times the font size. If height minus verticalPadding is 94 and the size
    // is 16, then 94 / 18.88 = 4.98 and the floor gives 4 lines. The 1e-9 keeps an exact fit from
    // rounding down one line.
    const double lines = std::floor((height - NodeLayout::verticalPadding) / (f * 1.18) + 1e-9);
    // NaN and results below 1 still give one line; anything above maxLines (12) is capped.
    if (!(lines >= 1))
        return 1;
    return lines > maxLines ? maxLines : int(lines);
}

int NodePainter::canvasLineLimit(const ZarnNode& node, const QRectF& body, const NodePaintOptions& options) {
    // There is no limit (0) without node.height() or when stage text is enlarged.
    if (!node.height() || options.stageScaled)
        return 0;
    return maxLinesForHeight(options.stageMode, body.height(), options.textStyle.fontSize);
}

QRectF NodePainter::notesBadgeArea(const QRectF& body) {
    // A notesAreaSize square in the body's top-right corner.
    return QRectF(body.right() - notesAreaSize, body.top(), notesAreaSize, notesAreaSize);
}

bool NodePainter::showsNotesBadge(const ZarnNode& node, const NodePaintOptions& options) {
    // Only in the canvas look, only when not editing, and only for notes that hold more than white
    // space.
    return options.look == NodePaintOptions::Look::Canvas && !options.editing && node.notes() &&
           !node.notes()->trimmed().isEmpty();
}

QRectF NodePainter::paintedBounds(const QRectF& body, const NodePaintOptions& options) {
    // Sheet looks only need 1 unit around the body for their border stroke; the canvas adds the
    // shadow's extent and 2 units around the body.
    if (options.look != NodePaintOptions::Look::Canvas)
        return body.adjusted(-1, -1, 1, 1);
    return BoxShadow::bounds(body, kShadowOffset, kShadowBlur).united(body.adjusted(-2, -2, 2, 2));
}

void NodePainter::paint(QPainter& painter, const QRectF& body, const ZarnNode& node,
                        const NodePaintOptions& options) {
    // An invalid or non-finite body draws nothing.
    if (!body.isValid() || !std::isfinite(body.width()) || !std::isfinite(body.height()))
        return;
    // A cache given in the options takes precedence over the shared one.
    PictureCache& pictures = options.pictures ? *options.pictures : PictureCache::shared();
    if (options.look != NodePaintOptions::Look::Canvas) {
        paintSheetNode(painter, body, node, options, pictures);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A shadow under a box only a few pixels tall cannot be seen; skipping it keeps far zoomed-out
    // frames of large maps cheap.
    const double onScreenHeight = body.height() * std::sqrt(std::abs(painter.transform().determinant()));
    // This uses the world transform's determinant. For example, a 60-unit-tall body at zoom 0.3 is
    // 18 pixels tall, which is under 24, so it gets no shadow.
    if (onScreenHeight >= kMinShadowedHeight)
        BoxShadow::paint(painter, body, cornerRadius, QColor(0, 0, 0, options.dark ? 71 : 31), kShadowOffset,
                         kShadowBlur);
    QPainterPath box;
    box.addRoundedRect(body, cornerRadius, cornerRadius);
    // The fill colour comes from the node's colour index and the theme brightness.
    painter.fillPath(box, NodePalette::fill(node.colorIndex(), options.dark));

    // The border lies inside the box, as wide as the state asks.
    const double border = options.borderWidth > 0 ? options.borderWidth : stateBorderWidth(options);
    const QColor borderColor =
        options.borderColor.isValid() ? options.borderColor : stateBorderColor(options);
    // A pen is centred on its path, so insetting by half its width keeps the whole stroke inside
    // body. The corner radius shrinks by the same amount so the corners stay concentric.
    const double inset = border / 2;
    painter.setPen(QPen(borderColor, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);

    // While editing, the inline editor draws the content, so only the shadow, fill and border are
    // painted here.
    if (!options.editing) {
        const QRectF content = body.adjusted(paddingX, paddingY, -paddingX, -paddingY);
        // A limit of 0 means the text may use any number of lines.
        const int limit = canvasLineLimit(node, body, options);
        if (node.hasImage())
            paintImageContent(painter, node, content, limit, options, pictures);
        else
            paintStyledText(painter, trimmedText(node), content, limit, options);
        if (showsNotesBadge(node, options))
            paintNotesBadge(painter, body, options);
    }
    painter.restore();
}

void NodePainter::clearTextCache() {
    // Clears NodeTextLayout's cache, which every painter shares.
    NodeTextLayout::clearCache();
}
