#pragma once

#include "models/zarn_map.h"
#include "services/store/rehearsal_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <optional>

class AppLocalizations;

// The script a speaker rehearses from: the talk route as a numbered outline, each entry with its
// notes in full, its link, its picture, its time budget with the running total, and the last and
// best rehearsal times of its branch.
namespace SpeakerScript {

struct Entry {
    QString nodeId;
    QString number; // "1.2"
    int depth = 0;
    QString text;
    QString notes;
    QString link;
    std::optional<QByteArray> imageData;
    std::optional<qint64> budget;       // the branch's, in seconds
    std::optional<qint64> runningTotal; // budgets of the talk so far, where this entry's own one counts
    std::optional<qint64> lastRun;
    std::optional<qint64> bestRun;
};

struct Script {
    QString title;
    QDateTime date;
    std::optional<qint64> talkBudget;
    std::optional<qint64> talkLast;
    std::optional<qint64> talkBest;
    QList<Entry> entries;
};

Script build(const ZarnMap& map, const QList<RehearsalRun>& runs, const QDateTime& date);

// A4, or Letter where the locale measures in inches.
QPageSize pageSizeFor(const QLocale& locale);

// Pictures go in `picturesFolder`, a folder beside the Markdown file named by picturesFolderFor, as the
// files pictureFiles gives; none are referenced when it is empty.
QString markdown(const Script& script, const AppLocalizations& l10n, const QString& picturesFolder = {});
// "<file name>_pictures", every character that is not a letter, digit, "-" or "_" made "_".
QString picturesFolderFor(const QString& markdownPath);
struct PictureFile {
    QString name; // "N.png", N the entry's place in the script from 1
    QByteArray png;
};
// Each picture that decodes, small; the name of entry i is pictureName(i).
QList<PictureFile> pictureFiles(const Script& script);
QString pictureName(int entryIndex);
// Writes the files into `folder` (made when missing); throws LocalizedError naming the file that failed.
void writePictureFiles(const QList<PictureFile>& files, const QString& folder, const AppLocalizations& l10n);
// Selectable text laid out on pages with the title and date at the top and page numbers at the bottom.
QByteArray pdf(const Script& script, const AppLocalizations& l10n, const QPageSize& pageSize);

} // namespace SpeakerScript
