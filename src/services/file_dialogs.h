#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The file the user chose in an open dialog.
struct OpenedFile {
    QString name; // file name without folder
    QString path;
    std::optional<QByteArray> bytes; // only when asked for, and only when the platform delivered them
};

// The system's open and save dialogs: one file at a time. A cancelled dialog is no error: its
// future gives nullopt. Dialogs run on the thread that owns the widgets; the futures finish later.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // `extensions` without dot ("pdf", "docx").
    virtual QFuture<std::optional<OpenedFile>> openFile(const QString& title, const QStringList& extensions,
                                                        bool withBytes) = 0;

    // Writes `bytes` to the chosen file and gives its path; a failed write finishes the future with
    // LocalizedError.
    virtual QFuture<std::optional<QString>> saveFile(const QString& title, const QStringList& extensions,
                                                     const QString& suggestedName,
                                                     const QByteArray& bytes) = 0;
};

// The bytes of an opened file: those the dialog delivered, else read from its path (off the calling
// thread). Throws LocalizedError when the file cannot be read.
QByteArray readOpenedFile(const OpenedFile& file);
// The same, with nullopt instead of an error, for callers that give their own message.
std::optional<QByteArray> tryReadOpenedFile(const OpenedFile& file);
// The file's name, taken from its path when the dialog gave none.
QString openedFileName(const OpenedFile& file);
// Reads a whole file; throws LocalizedError naming it when that fails.
QByteArray readWholeFile(const QString& path);

// A stand-in for tests: answers each dialog with the next scripted reply and records every call.
class ScriptedFileDialogs final : public FileDialogs {
public:
    struct Call {
        bool isSave = false;
        QString title;
        QStringList extensions;
        bool withBytes = false;
        QString suggestedName;
        QByteArray bytes;
    };

    // Next open dialog: the file (its bytes are delivered when asked for and given here), or nullopt
    // to cancel.
    void replyToOpen(std::optional<OpenedFile> file) { m_replies.append(std::move(file)); }
    // Next save dialog: the path to write to (written for real when not empty), or nullopt to cancel.
    void replyToSave(std::optional<QString> path) { m_replies.append(std::move(path)); }

    const QList<Call>& calls() const { return m_calls; }
    bool allRepliesUsed() const { return m_replies.isEmpty(); }

    QFuture<std::optional<OpenedFile>> openFile(const QString& title, const QStringList& extensions,
                                                bool withBytes) override;
    QFuture<std::optional<QString>> saveFile(const QString& title, const QStringList& extensions,
                                             const QString& suggestedName, const QByteArray& bytes) override;

private:
    using Reply = std::variant<std::optional<OpenedFile>, std::optional<QString>>;
    QList<Reply> m_replies;
    QList<Call> m_calls;
};
