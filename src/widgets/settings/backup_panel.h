#pragma once

#include "state/maps_archive_import_mode.h"

#include <QWidget>

class QLabel;
class QPushButton;
class UiContext;

// Export of every map outside the trash into one ZIP archive, and import of such an archive. Both
// buttons are disabled while either runs; the window keeps answering meanwhile.
class BackupPanel : public QWidget {
    Q_OBJECT

public:
    explicit BackupPanel(UiContext& context, QWidget* parent = nullptr);

    void refresh();
    void retranslate();
    void restyle();
    bool isBusy() const { return m_busy; }

    QLabel* statusLabel() const { return m_status; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }

private:
    void exportAll();
    void importAll();
    void runImport(MapsArchiveImportMode mode);
    void setBusy(bool busy);

    UiContext& m_context;
    QLabel* m_status;
    QPushButton* m_export;
    QPushButton* m_import;
    bool m_busy = false;
};
