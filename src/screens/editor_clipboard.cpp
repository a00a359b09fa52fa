/*
 * Carries branches of the open map between the editor and the system clipboard. Copy asks the
 * fragment module for the selected node's branch and hands its mime data to the clipboard, and cut
 * copies first and then deletes through the controller. Paste tries a bare picture first, then the
 * lists of an HTML page when no outline form is offered, and then the fragment reader, showing
 * failures as messages. A picture is encoded and checked on a worker thread, and its result is
 * applied on the interface thread through a watcher owned by the guard object, only if the same
 * map is still open.
 */
#include "screens/editor_clipboard.h"

#include "l10n/app_localizations.h"
#include "screens/editor_clipboard_forms.h"
#include "services/formats/map_fragment_mime.h"
#include "state/zarn_map_controller.h"
#include "widgets/canvas_menus/node_image_picker.h"
#include "widgets/ui_context.h"

#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// This program's fragment or an OPML outline: the fragment reader's own forms come first.
bool hasOutlineForm(const QMimeData& data) {
    // The program's own MIME type is checked first. After that, any offered format whose name
    // contains "opml", in any case, also counts.
    if (data.hasFormat(QString::fromLatin1(map_fragment::kMimeType)))
        return true;
    const QStringList formats = data.formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QString& format) {
        return format.contains(QLatin1String("opml"), Qt::CaseInsensitive);
    });
}

// Passed from the worker thread back to the interface thread. base64 is filled only when problem
// is empty.
struct PictureCheck {
    QString problem; // the message to show, empty when the picture may be stored
    QByteArray base64;
};

} // namespace

// A missing map or selection, or a branch that gives an empty fragment, leaves the clipboard
// untouched and returns false. The map title travels with the fragment into the mime data.
bool EditorClipboard::copySelected() {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    const std::optional<QString>& selected = controller.selectedNodeId();
    if (!map || !selected)
        return false;
    const MapFragment fragment = map_fragment::branchOf(*map, *selected);
    if (fragment.isEmpty())
        return false;
    // The clipboard takes ownership of the released mime data.
    QGuiApplication::clipboard()->setMimeData(map_fragment::toMimeData(fragment, map->title()).release());
    return true;
}

// Nothing is deleted unless the copy succeeded. A true from copySelected means selectedNodeId held
// a value, and the dereference below relies on that.
bool EditorClipboard::cutSelected() {
    if (!copySelected())
        return false;
    ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    const QString selected = *controller.selectedNodeId();
    if (map && selected != map->rootNodeId())
        controller.deleteNode(selected, false);
    return true;
}

// The HTML is read only when no fragment or OPML form is offered. Size is checked before any
// parsing: text longer than kMaxBytes characters, or more "<li" tags than kMaxNodes, throws
// tooLarge without building a document. HTML with no list outline, or an outline that decodes to
// nothing, falls through to the fragment reader, which may also throw.
MapFragment EditorClipboard::fragmentOf(const QMimeData& data) {
    // Web pages and word processors offer their lists as HTML, with a plain text that lost the nesting.
    if (!hasOutlineForm(data) && data.hasHtml()) {
        const QString html = data.html();
        if (html.size() > map_fragment::kMaxBytes ||
            clipboard_forms::htmlHasMoreItemsThan(html, map_fragment::kMaxNodes))
            throw MapFragmentError(MapFragmentError::Kind::tooLarge);
        const QString outline = clipboard_forms::htmlListOutline(html);
        if (!outline.isEmpty()) {
            MapFragment fragment = map_fragment::decodePlainText(outline);
            if (!fragment.isEmpty())
                return fragment;
        }
    }
    return map_fragment::fromMimeData(data);
}

QString EditorClipboard::pasteParent() const {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    if (!map)
        return {};
    // With nothing selected the branches go under the main theme, where a new idea would go.
    const std::optional<QString>& selected = controller.selectedNodeId();
    // No selection, or a selected id the map no longer holds, gives the root. With no map at all
    // the id is empty.
    return selected && map->findNode(*selected) ? *selected : map->rootNodeId();
}

// The order is: a bare picture, then fragmentOf. The picture is tried only when no outline form is
// present, and barePicture also refuses data that carries any text.
bool EditorClipboard::paste() {
    ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    if (!map)
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const AppLocalizations& l10n = m_context.l10n();
    if (data && !hasOutlineForm(*data)) {
        if (std::optional<clipboard_forms::ClipboardPicture> picture = clipboard_forms::barePicture(*data)) {
            pastePicture(std::move(*picture), map->id());
            return true;
        }
    }
    MapFragment fragment;
    try {
        // Missing clipboard data is treated as invalid, so it reaches the same "nothing to paste"
        // message as unreadable data.
        if (!data)
            throw MapFragmentError(MapFragmentError::Kind::invalid);
        fragment = fragmentOf(*data);
    } catch (const MapFragmentError& error) {
        // Only tooLarge gets its own message. The node limit is written with the digit grouping of
        // the app's language, not the system's. Every other error kind says nothing could be
        // pasted.
        if (error.kind() == MapFragmentError::Kind::tooLarge) {
            const QLocale locale(l10n.isFrench() ? QLocale::French : QLocale::English);
            m_context.showMessage(l10n.editorPasteTooLarge(locale.toString(map_fragment::kMaxNodes)));
        } else {
            m_context.showMessage(l10n.editorPasteNothing());
        }
        return false;
    }
    // When the controller refuses the fragment, the same message is shown as for an unreadable
    // clipboard.
    if (!controller.pasteFragment(pasteParent(), fragment)) {
        m_context.showMessage(l10n.editorPasteNothing());
        return false;
    }
    return true;
}

void EditorClipboard::pastePicture(clipboard_forms::ClipboardPicture picture, const QString& mapId) {
    // The process-wide text set: the worker may outlive the screen's.
    const AppLocalizations* l10n = &lookupAppLocalizations(QLocale(m_context.l10n().localeName()));
    const QString mimeType = picture.mimeType;
    // The watcher is a child of m_guard, and m_guard is the context of its finished connection.
    // When the clipboard is destroyed, the watcher goes with it and the callback never runs.
    auto* watcher = new QFutureWatcher<PictureCheck>(&m_guard);
    QObject::connect(
        watcher, &QFutureWatcher<PictureCheck>::finished, &m_guard, [this, watcher, mapId, mimeType] {
            // deleteLater frees the watcher only after this handler returns, so its result can
            // still be read below.
            watcher->deleteLater();
            const PictureCheck check = watcher->result();
            ZarnMapController& controller = m_context.controller();
            const std::optional<ZarnMap> map = controller.selectedMap();
            // The check may finish after another map was opened or this one was closed. The
            // picture is then dropped without a message.
            if (!map || map->id() != mapId)
                return;
            if (!check.problem.isEmpty()) {
                m_context.showMessage(check.problem);
                return;
            }
            MapFragment fragment;
            // The fragment holds a single node that carries the picture's base64 data and its MIME
            // type.
            fragment.nodes = {ZarnNode(ZarnNodeFields{
                .id = QStringLiteral("picture"), .imageData = check.base64, .imageMimeType = mimeType})};
            if (!controller.pasteFragment(pasteParent(), fragment))
                m_context.showMessage(m_context.l10n().editorPasteNothing());
        });
    // Runs on the thread pool, because encoding a decoded image as PNG and checking the bytes can
    // be slow. Empty bytes mean the encoding failed and get the unreadable-picture message.
    // Otherwise nodeImageProblem decides, and the base64 text is built only for a picture it
    // accepts.
    watcher->setFuture(QtConcurrent::run([picture = std::move(picture), l10n] {
        PictureCheck check;
        const QByteArray bytes = picture.encoded();
        check.problem = bytes.isEmpty() ? l10n->dialogImageUnreadable() : nodeImageProblem(bytes, *l10n);
        if (check.problem.isEmpty())
            check.base64 = bytes.toBase64();
        return check;
    }));
}
