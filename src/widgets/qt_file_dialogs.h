#pragma once

#include "services/file_dialogs.h"

#include <QPointer>
#include <QWidget>

// The system's file dialogs through QFileDialog, shown window-modal over `parent` without blocking
// the event loop; files are read and written on a worker thread.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    QFuture<std::optional<OpenedFile>> openFile(const QString& title, const QStringList& extensions,
                                                bool withBytes) override;
    QFuture<std::optional<QString>> saveFile(const QString& title, const QStringList& extensions,
                                             const QString& suggestedName, const QByteArray& bytes) override;

    // "Files (*.pdf *.doc *.docx)" in the system's language.
    static QString nameFilter(const QStringList& extensions);

private:
    QPointer<QWidget> m_parent;
};
