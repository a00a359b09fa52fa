/*
 * Extends ControllerFixture with the export/import, OPML, Word outline and interchange services,
 * all answering the same ScriptedFileDialogs. Construction replaces the controller with one wired
 * to these services and to the fixture's own time value as clock. Helpers read the stored library
 * back as a restart would, write scratch files into the temporary directory, and extract the
 * message a failed future carries.
 */
#pragma once

#include "controller_fixture.h"
#include "services/file_dialogs.h"
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/export_import_service.h"
#include "services/formats/interchange_service.h"
#include "services/formats/opml_import_service.h"

// A controller with the import and export services, answering dialogs from a script.
class ImportFixture : public ControllerFixture {
public:
    // The services are built from dialogs, which is declared first and so already constructed.
    // Only then is the controller replaced, since it needs their addresses.
    ImportFixture() : exportImport(dialogs), opml(dialogs), docx(dialogs), interchange(dialogs) {
        rebuildWithServices();
    }

    void rebuildWithServices() {
        // The clock captures this and reads time on every call, so a test can change time after
        // the controller is built. Service fields not named here keep their defaults.
        controller =
            std::make_unique<ZarnMapController>(ZarnMapController::Services{.storage = storage.get(),
                                                                            .clock = [this] { return time; },
                                                                            .exportImport = &exportImport,
                                                                            .opml = &opml,
                                                                            .docx = &docx,
                                                                            .interchange = &interchange});
    }

    // The maps the store holds now, as a restarted program would read them.
    QList<ZarnMap> storedMaps() {
        QFuture<LibraryLoadResult> loaded = storage->loadAllMaps();
        // A load that fails or does not finish yields an empty list rather than stopping the test.
        if (!finish(loaded))
            return {};
        return loaded.result().maps;
    }

    QString writeTemp(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // An empty path signals that the file could not be created; the write's own result is not
        // checked.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return path;
    }

    // The error message a failed future carries; empty when it did not fail.
    template <typename T> static QString failure(QFuture<T> future) {
        // Processes events for up to 10 seconds; a future still running then gives a marker text
        // instead of blocking the test for good.
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
            return QStringLiteral("<still running>");
        // LocalizedError is tried first so its translated message is returned. Any other
        // QException gives its what() text read as UTF-8, and other exception types propagate.
        try {
            future.waitForFinished();
        } catch (const LocalizedError& error) {
            return error.message();
        } catch (const QException& error) {
            return QString::fromUtf8(error.what());
        }
        // Reached only when the future finished without an exception.
        return {};
    }

    // Declared before the services so it is constructed first; each of them takes it in its
    // constructor.
    ScriptedFileDialogs dialogs;
    ExportImportService exportImport;
    OpmlImportService opml;
    DocxOutlineImportService docx;
    InterchangeService interchange;
};
