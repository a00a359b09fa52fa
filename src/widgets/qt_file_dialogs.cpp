/*
 * Shows Qt file dialogs without blocking and reports each answer through a QFuture backed by a
 * shared QPromise. Each request builds a self-deleting, window-modal dialog, opens it and returns
 * the future at once. The dialog's finished signal resolves the promise with a result, or with an
 * empty optional on cancel, or hands the reading or writing to a QtConcurrent worker that finishes
 * the promise there. A shared answered flag, set on finished, tells the destroyed handler whether
 * it still has to resolve the promise.
 */
#include "widgets/qt_file_dialogs.h"

#include "l10n/app_localizations.h"
#include "services/localized_error.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QtConcurrent>
#include <memory>

namespace {

// Shared so the dialog's lambdas and the worker can each keep the promise alive after the
// requesting function returns.
template <typename T> using SharedPromise = std::shared_ptr<QPromise<T>>;

template <typename T> SharedPromise<T> startedPromise() {
    auto promise = std::make_shared<QPromise<T>>();
    // Started at once, so the returned future reports running until a result is added.
    promise->start();
    return promise;
}

// The dialog deletes itself once closed.
QFileDialog* makeDialog(QWidget* parent, const QString& title, const QStringList& extensions,
                        QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    // Opening needs an existing file; saving accepts any name, new ones included.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(QtFileDialogs::nameFilter(extensions));
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    // Blocks only the parent window. open() below returns at once instead of running a nested
    // event loop.
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// A dialog destroyed before it was answered (its window closed under it) counts as cancelled, so the
// caller's future always finishes with a result.
template <typename T>
void cancelIfUnanswered(QFileDialog* dialog, const SharedPromise<std::optional<T>>& promise,
                        const std::shared_ptr<bool>& answered) {
    QObject::connect(dialog, &QObject::destroyed, [promise, answered] {
        if (*answered)
            return;
        promise->addResult(std::optional<T>());
        promise->finish();
    });
}

std::optional<QString> chosenPath(QFileDialog* dialog, int result) {
    const QStringList files = dialog->selectedFiles();
    // A rejected dialog, an empty selection or an empty first path all count as a cancel.
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

} // namespace

QString QtFileDialogs::nameFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return systemL10n().dialogFilesOfType(patterns.join(QLatin1Char(' ')));
}

QFuture<std::optional<OpenedFile>> QtFileDialogs::openFile(const QString& title,
                                                           const QStringList& extensions, bool withBytes) {
    auto promise = startedPromise<std::optional<OpenedFile>>();
    QFileDialog* dialog = makeDialog(m_parent, title, extensions, QFileDialog::AcceptOpen);
    auto answered = std::make_shared<bool>(false);
    cancelIfUnanswered(dialog, promise, answered);
    // The dialog is the context object, so this slot is disconnected once the dialog is destroyed.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, withBytes, answered](int result) {
        *answered = true;
        const std::optional<QString> path = chosenPath(dialog, result);
        if (!path) {
            promise->addResult(std::optional<OpenedFile>());
            promise->finish();
            return;
        }
        OpenedFile file{.name = QFileInfo(*path).fileName(), .path = *path, .bytes = std::nullopt};
        if (!withBytes) {
            promise->addResult(std::optional<OpenedFile>(std::move(file)));
            promise->finish();
            return;
        }
        (void)QtConcurrent::run([promise, file = std::move(file)]() mutable {
            try {
                file.bytes = readWholeFile(file.path);
                promise->addResult(std::optional<OpenedFile>(std::move(file)));
            } catch (const QException& error) {
                // A read failure resolves the future with the exception instead of a result;
                // finish() runs on both paths.
                promise->setException(error);
            }
            promise->finish();
        });
    });
    dialog->open();
    return promise->future();
}

QFuture<std::optional<QString>> QtFileDialogs::saveFile(const QString& title, const QStringList& extensions,
                                                        const QString& suggestedName,
                                                        const QByteArray& bytes) {
    auto promise = startedPromise<std::optional<QString>>();
    QFileDialog* dialog = makeDialog(m_parent, title, extensions, QFileDialog::AcceptSave);
    // Preselects the suggested name in the dialog's name field.
    dialog->selectFile(suggestedName);
    auto answered = std::make_shared<bool>(false);
    cancelIfUnanswered(dialog, promise, answered);
    // bytes is captured by value, so the data stays alive after the caller's array is gone.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, bytes, answered](int result) {
        *answered = true;
        const std::optional<QString> path = chosenPath(dialog, result);
        if (!path) {
            promise->addResult(std::optional<QString>());
            promise->finish();
            return;
        }
        (void)QtConcurrent::run([promise, bytes, path = *path] {
            // Written beside the target and renamed over it, so a failed write leaves the old file whole.
            QSaveFile file(path);
            // A failed open, a short write or a failed commit all reject the save. commit() is the
            // step that replaces the target.
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
                promise->addResult(std::optional<QString>(path));
            else
                promise->setException(LocalizedError(systemL10n().fileWriteFailed()));
            promise->finish();
        });
    });
    dialog->open();
    return promise->future();
}
