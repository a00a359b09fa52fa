#pragma once

#include "app/command_context.h"
#include "app/preset_file_dialogs.h"
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/export_import_service.h"
#include "services/formats/interchange_service.h"
#include "services/formats/opml_import_service.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QString>
#include <functional>

// The library of the documents folder with its controller, as the window would hold it, for the
// commands that import and export: they change the library only through the controller, which
// saves it through the store.
class LibrarySession {
public:
    explicit LibrarySession(const QString& documentsFolder);

    // Reads the library, the catalogue and the preferences.
    void load();

    ZarnMapController& controller() { return m_controller; }
    ExportImportService& exportImport() { return m_exportImport; }
    PresetFileDialogs& dialogs() { return m_dialogs; }

private:
    StorageService m_storage;
    PresetFileDialogs m_dialogs;
    ExportImportService m_exportImport;
    OpmlImportService m_opml;
    DocxOutlineImportService m_docx;
    InterchangeService m_interchange;
    ZarnMapController m_controller;
};

// Runs `work` and turns what it throws into a message on standard error: `failed` wraps the
// message of a format or file error, a store that cannot write gets its own message. Returns the
// exit status (`ok` when nothing was thrown).
int reportFailures(CommandContext& context, const std::function<QString(const QString&)>& failed,
                   const std::function<void()>& work);
