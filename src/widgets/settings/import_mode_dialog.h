#pragma once

#include "state/maps_archive_import_mode.h"

#include <QDialog>
#include <optional>

class AppLocalizations;
class QPushButton;
struct ColorScheme;

// Asks how a backup archive joins a library that already has maps: duplicate, merge or overwrite.
class ImportModeDialog : public QDialog {
    Q_OBJECT

public:
    ImportModeDialog(const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent);

    // The chosen mode; nullopt when cancelled or dismissed.
    std::optional<MapsArchiveImportMode> mode() const { return m_mode; }
    QPushButton* button(MapsArchiveImportMode mode) const;
    QPushButton* cancelButton() const { return m_cancel; }

private:
    std::optional<MapsArchiveImportMode> m_mode;
    QPushButton* m_cancel;
    QPushButton* m_duplicate;
    QPushButton* m_merge;
    QPushButton* m_overwrite;
};
