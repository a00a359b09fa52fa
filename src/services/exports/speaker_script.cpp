/*
 * Turns a map's talk route into a speaker script and renders it either as Markdown, with optional
 * PNG picture files beside it, or as a paged PDF. `build` walks the route once, copying each
 * node's text, notes, link and picture, and attaching its branch budget, a running total of the
 * outermost budgets and that node's rehearsal times. The renderers only read the resulting Script:
 * `markdown` nests entries by depth as a bullet list, and `pdf` lays out one HTML table per entry
 * in a QTextDocument and paints it slice by slice between a header and a footer. Picture file
 * names are tied to entry positions by `pictureName`, so `markdown` and `pictureFiles` must see
 * the same Script for the links to match the files.
 */
#include "services/exports/speaker_script.h"

#include "l10n/app_localizations.h"
#include "painting/picture_decode.h"
#include "services/localized_error.h"
#include "utils/talk_route.h"
#include "utils/time_budget.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <QTextDocument>
#include <QUrl>

namespace SpeakerScript {

namespace {

// The picture beside an entry: small, so the notes keep the page.
constexpr int kPictureSide = 110;
// Horizontal indent per depth level in the PDF, in document units, applied as the width of an
// empty leading table cell.
constexpr int kIndentPx = 18;

// Gives empty text when there is no value, so callers can test the result with isEmpty.
QString duration(std::optional<qint64> seconds) {
    return seconds ? TimeBudget::formatDuration(*seconds) : QString();
}

QLocale localeOf(const AppLocalizations& l10n) {
    return QLocale(l10n.localeName());
}

// The script's date in long format, in the locale the interface texts use.
QString dateText(const Script& script, const AppLocalizations& l10n) {
    return localeOf(l10n).toString(script.date.date(), QLocale::LongFormat);
}

// Budget first, then running total, joined with a middle dot; empty when the entry has neither, so
// no details line is written.
QString timingLine(const Entry& entry, const AppLocalizations& l10n) {
    QStringList parts;
    if (entry.budget)
        parts.append(l10n.writingScriptBudget(duration(entry.budget)));
    if (entry.runningTotal)
        parts.append(l10n.writingScriptRunningTotal(duration(entry.runningTotal)));
    return parts.join(QStringLiteral(" · "));
}

// Gives nothing without a last run; a missing best falls back to the last run, so a single run
// shows the same time twice.
QString rehearsalLine(std::optional<qint64> last, std::optional<qint64> best, const AppLocalizations& l10n) {
    if (!last)
        return {};
    return l10n.writingScriptLastBest(duration(last), duration(best ? best : last));
}

// Blank or whitespace-only text becomes the localized untitled label, so a bullet never lacks a
// label.
QString entryText(const Entry& entry, const AppLocalizations& l10n) {
    const QString text = entry.text.trimmed();
    return text.isEmpty() ? l10n.writingScriptUntitledNode() : text;
}

// Markdown: characters that would start markup are escaped.
QString escapedMarkdown(const QString& text) {
    // Example: "a*b_c" becomes "a\*b\_c", and a backslash itself is doubled.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (QStringLiteral("\\`*_[]<>#|").contains(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

// Escapes first and then turns line breaks into <br/>, so the inserted tags are not escaped
// themselves.
QString htmlLines(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

} // namespace

Script build(const ZarnMap& map, const QList<RehearsalRun>& runs, const QDateTime& date) {
    Script script;
    script.title = map.title();
    script.date = date;
    const TalkRoute route = TalkRoute::of(map);
    const QList<std::optional<qint64>> own = TimeBudget::ownBudgets(route, map);
    const QList<std::optional<qint64>> branch = TimeBudget::branchBudgets(route, own);
    script.talkBudget = TimeBudget::talkBudget(route, branch);
    const RehearsalLastBest talk = rehearsalLastBest(runs, QString(), script.talkBudget);
    script.talkLast = talk.last;
    script.talkBest = talk.best;

    // A budget inside a budgeted branch is part of it: only the outermost ones add to the total.
    QList<bool> covered(route.size(), false);
    // Example: A (own 60 s) with child B (own 30 s), then sibling C (own 120 s): A makes the total
    // 60, B is inside A and adds nothing, and C makes it 180; only A and C get a running total.
    qint64 total = 0;
    for (int i = 0; i < route.size(); ++i) {
        const TalkRoute::Entry& step = route.at(i);
        // A route step whose node is gone gives no entry, so entry indexes can differ from route
        // indexes; that step's covered flag stays false.
        const ZarnNode* node = map.findNode(step.nodeId);
        if (!node)
            continue;
        Entry entry;
        entry.nodeId = node->id();
        entry.number = route.outlineNumber(i);
        entry.depth = step.depth;
        entry.text = node->text();
        entry.notes = node->notes().value_or(QString()).trimmed();
        entry.link = node->link().value_or(QString()).trimmed();
        if (node->hasImage())
            entry.imageData = node->imageData();
        entry.budget = branch.value(i);
        // Reads the parent's flag as the loop set it when it passed that parent; a step with a
        // negative parent index is never inside a budget.
        const bool insideBudget = step.parent >= 0 && (covered[step.parent] || own.value(step.parent));
        covered[i] = insideBudget;
        if (own.value(i) && !insideBudget) {
            total += *own.value(i);
            entry.runningTotal = total;
        }
        const RehearsalLastBest times = rehearsalLastBest(runs, node->id(), entry.budget);
        entry.lastRun = times.last;
        entry.bestRun = times.best;
        script.entries.append(entry);
    }
    return script;
}

// US customary locales get Letter; every other locale gets A4.
QPageSize pageSizeFor(const QLocale& locale) {
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

// One-based: entry 0 gives "1.png".
QString pictureName(int entryIndex) {
    return QStringLiteral("%1.png").arg(entryIndex + 1);
}

// Example: "My talk.v2.md" has completeBaseName "My talk.v2", which becomes "My_talk_v2_pictures".
QString picturesFolderFor(const QString& markdownPath) {
    QString name = QFileInfo(markdownPath).completeBaseName();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    }
    return name + QStringLiteral("_pictures");
}

// Only entries whose picture decodes and re-encodes as PNG get a file, so names can skip numbers;
// each file keeps the index of its entry in the Script.
QList<PictureFile> pictureFiles(const Script& script) {
    QList<PictureFile> files;
    for (int i = 0; i < script.entries.size(); ++i) {
        const Entry& entry = script.entries[i];
        if (!entry.imageData)
            continue;
        // Twice the size shown in the PDF: small beside the entry, still sharp on a dense screen.
        const QImage image = PictureDecode::decodeBase64(
            entry.imageData, QSize(kPictureSide * 2, kPictureSide * 2), Qt::KeepAspectRatio);
        if (image.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.save(&buffer, "PNG"))
            files.append({pictureName(i), png});
    }
    return files;
}

// Creates the folder only when there is something to write; each file goes through QSaveFile, so a
// failed write leaves no partial file under that name and throws with its path.
void writePictureFiles(const QList<PictureFile>& files, const QString& folder, const AppLocalizations& l10n) {
    if (files.isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw LocalizedError(l10n.fileWriteFailed() + QStringLiteral(" (") + folder + u')');
    for (const PictureFile& picture : files) {
        // Names come from pictureName only; anything else would leave the folder.
        if (picture.name.contains(u'/') || picture.name.contains(u'\\') || picture.name.startsWith(u'.'))
            continue;
        QSaveFile file(dir.filePath(picture.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(picture.png) != picture.png.size() ||
            !file.commit())
            throw LocalizedError(l10n.fileWriteFailed() + QStringLiteral(" (") + file.fileName() + u')');
    }
}

QString markdown(const Script& script, const AppLocalizations& l10n, const QString& picturesFolder) {
    // Without a folder, no picture is encoded or linked.
    const QList<PictureFile> pictures =
        picturesFolder.isEmpty() ? QList<PictureFile>() : pictureFiles(script);
    QSet<QString> pictured;
    for (const PictureFile& picture : pictures)
        pictured.insert(picture.name);
    QString out;
    out += QStringLiteral("# %1\n\n").arg(escapedMarkdown(script.title));
    out += dateText(script, l10n) + QStringLiteral("\n\n");
    // The two trailing spaces force a Markdown line break, which keeps the budget and rehearsal
    // lines in one paragraph.
    if (script.talkBudget)
        out += l10n.writingScriptTalkBudget(duration(script.talkBudget)) + QStringLiteral("  \n");
    if (const QString rehearsed = rehearsalLine(script.talkLast, script.talkBest, l10n); !rehearsed.isEmpty())
        out += rehearsed + QStringLiteral("\n");
    out += QLatin1Char('\n');
    for (const Entry& entry : script.entries) {
        // Two spaces per depth level nest the bullet; continuation lines, details, picture and
        // notes get two more so they stay inside the item.
        const QString indent(entry.depth * 2, QLatin1Char(' '));
        const QString inner = indent + QStringLiteral("  ");
        // Only the first line goes on the bullet; the remaining lines follow as indented lines of
        // the same item.
        QStringList text = entryText(entry, l10n).split(QLatin1Char('\n'));
        out += QStringLiteral("%1- **%2** %3\n").arg(indent, entry.number, escapedMarkdown(text.takeFirst()));
        for (const QString& line : text)
            out += inner + escapedMarkdown(line) + QLatin1Char('\n');
        QStringList details;
        if (const QString timing = timingLine(entry, l10n); !timing.isEmpty())
            details.append(timing);
        if (const QString rehearsed = rehearsalLine(entry.lastRun, entry.bestRun, l10n); !rehearsed.isEmpty())
            details.append(rehearsed);
        // The link sits unescaped in angle brackets, so Markdown shows it as an autolink.
        if (!entry.link.isEmpty())
            details.append(QStringLiteral("%1: <%2>").arg(l10n.writingScriptLink(), entry.link));
        for (const QString& detail : details)
            out += QStringLiteral("\n%1*%2*\n").arg(inner, detail);
        // The entry's index comes from its address in the list's storage, which the range loop
        // over the const list walks directly; it must equal the index pictureFiles used. Angle
        // brackets around the path allow spaces in the folder name.
        if (const QString name = pictureName(int(&entry - script.entries.constData()));
            pictured.contains(name))
            out +=
                QStringLiteral("\n%1![%2](<%3/%4>)\n")
                    .arg(inner, escapedMarkdown(entryText(entry, l10n).simplified()), picturesFolder, name);
        if (!entry.notes.isEmpty()) {
            out += QLatin1Char('\n');
            // Each note line becomes a blockquote line, so blank lines inside the notes do not end
            // the quote.
            for (const QString& line : entry.notes.split(QLatin1Char('\n')))
                out += inner + QStringLiteral("> ") + escapedMarkdown(line) + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QByteArray pdf(const Script& script, const AppLocalizations& l10n, const QPageSize& pageSize) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer renders at 300 dpi with 16 mm side margins and 14 mm top and bottom margins;
    // width() and height() below give the area inside those margins, in device pixels.
    QPdfWriter writer(&buffer);
    writer.setPageSize(pageSize);
    writer.setPageMargins(QMarginsF(16, 14, 16, 14), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(script.title);
    writer.setCreator(QStringLiteral("ZarnMap"));

    QTextDocument document;
    // Laying out against the writer makes the document measure fonts at the writer's resolution,
    // the same resolution used when it is painted.
    document.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(
        QStringLiteral(".meta { color: #555555; margin-top: 0px; margin-bottom: 3px; }"
                       " .notes { color: #222222; margin-top: 2px; margin-bottom: 3px; }"
                       " .num { color: #3b4a8a; }"));
    QString html = QStringLiteral("<h1>%1</h1>").arg(script.title.toHtmlEscaped());
    if (script.talkBudget)
        html += QStringLiteral("<p class='meta'>%1</p>")
                    .arg(l10n.writingScriptTalkBudget(duration(script.talkBudget)).toHtmlEscaped());
    if (const QString rehearsed = rehearsalLine(script.talkLast, script.talkBest, l10n); !rehearsed.isEmpty())
        html += QStringLiteral("<p class='meta'>%1</p>").arg(rehearsed.toHtmlEscaped());
    for (int i = 0; i < script.entries.size(); ++i) {
        const Entry& entry = script.entries[i];
        QString cell =
            QStringLiteral("<p style='margin-top:0'><b><span class='num'>%1</span>&nbsp;&nbsp;%2</b></p>")
                .arg(entry.number, htmlLines(entryText(entry, l10n)));
        if (const QString timing = timingLine(entry, l10n); !timing.isEmpty())
            cell += QStringLiteral("<p class='meta'>%1</p>").arg(timing.toHtmlEscaped());
        if (const QString rehearsed = rehearsalLine(entry.lastRun, entry.bestRun, l10n); !rehearsed.isEmpty())
            cell += QStringLiteral("<p class='meta'>%1</p>").arg(rehearsed.toHtmlEscaped());
        if (!entry.notes.isEmpty())
            cell += QStringLiteral("<p class='notes'>%1</p>").arg(htmlLines(entry.notes));
        if (!entry.link.isEmpty())
            cell += QStringLiteral("<p class='meta'>%1: %2</p>")
                        .arg(l10n.writingScriptLink().toHtmlEscaped(), entry.link.toHtmlEscaped());
        QString picture;
        if (entry.imageData) {
            const QImage image = PictureDecode::decodeBase64(
                entry.imageData, QSize(kPictureSide * 2, kPictureSide * 2), Qt::KeepAspectRatio);
            if (!image.isNull()) {
                // Each picture is registered under its own picture:i URL, so the img tag resolves
                // to this decoded image.
                const QUrl name(QStringLiteral("picture:%1").arg(i));
                document.addResource(QTextDocument::ImageResource, name, image);
                // Shrunk to fit, never blown up past its own size.
                const QSize shown =
                    image.width() <= kPictureSide && image.height() <= kPictureSide
                        ? image.size()
                        : image.size().scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio);
                picture = QStringLiteral("<td width='%1' valign='top' align='right'><img src='%2' width='%3' "
                                         "height='%4'></td>")
                              .arg(kPictureSide + 8)
                              .arg(name.toString())
                              .arg(shown.width())
                              .arg(shown.height());
            }
        }
        // One table per entry: an empty cell of depth × 18 + 1 units indents it, followed by the
        // text cell and then the optional picture cell.
        html +=
            QStringLiteral("<table width='100%' cellspacing='0' cellpadding='2' style='margin-top:8px'><tr>"
                           "<td width='%1'></td><td valign='top'>%2</td>%3</tr></table>")
                .arg(entry.depth * kIndentPx + 1)
                .arg(cell, picture);
    }
    document.setHtml(html);

    QPainter painter(&writer);
    const QRectF page(0, 0, writer.width(), writer.height());
    QFont small = font;
    small.setPointSizeF(8.5);
    const QFontMetricsF smallMetrics(small, &writer);
    // The header and footer each take 2.2 small-font lines, at the top and at the bottom; the
    // document gets only the body between them.
    const double band = smallMetrics.height() * 2.2; // header and footer bands
    const QRectF body(0, band, page.width(), page.height() - 2 * band);
    document.setPageSize(body.size());
    // An empty document still yields one page with a header and a footer.
    const int pages = std::max(1, document.pageCount());
    const QString header = l10n.writingScriptHeader(script.title, dateText(script, l10n));
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setFont(small);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(QRectF(0, 0, page.width(), smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(header, Qt::ElideRight, page.width()));
        painter.drawLine(QPointF(0, smallMetrics.height() * 1.4),
                         QPointF(page.width(), smallMetrics.height() * 1.4));
        painter.drawText(
            QRectF(0, page.height() - smallMetrics.height(), page.width(), smallMetrics.height()),
            Qt::AlignHCenter | Qt::AlignVCenter,
            l10n.writingScriptPage(QString::number(p + 1), QString::number(pages)));
        painter.save();
        // Shifts the document so its p-th body-high slice lands at the body's top. Example: with a
        // body 3000 units high and p = 1, the shift is band − 3000, and the clip rectangle from y
        // 3000 to 6000 is drawn from band to band + 3000.
        painter.translate(0, body.top() - p * body.height());
        document.drawContents(&painter, QRectF(0, p * body.height(), body.width(), body.height()));
        painter.restore();
    }
    // Ends painting so the writer finishes the PDF into the buffer before its bytes are returned.
    painter.end();
    return bytes;
}

} // namespace SpeakerScript
