#pragma once

#include "models/reference_document.h"
#include "widgets/theme/color_scheme.h"

#include <QList>
#include <QWidget>
#include <optional>

class AppLocalizations;
class DocumentChip;
class DocumentPreview;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The documents attached to the map: a strip of chips (select, delete), an attach button and the
// preview of the selected one. The selection is the controller's; the panel only reports intents.
class ReferenceDocumentsPanel : public QWidget {
    Q_OBJECT

public:
    explicit ReferenceDocumentsPanel(QWidget* parent = nullptr);

    void setDocuments(const QList<ReferenceDocument>& documents, const std::optional<QString>& selectedId);
    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);

    QToolButton* addButton() const { return m_add; }
    QList<DocumentChip*> chips() const { return m_chips; }
    QScrollArea* chipStrip() const { return m_strip; }
    DocumentPreview* preview() const { return m_preview; }

Q_SIGNALS:
    void addRequested();
    void selectRequested(const QString& id);
    void deleteRequested(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    // The title on one line, cut with an ellipsis when the panel is narrow.
    void elideTitle();

    const AppLocalizations* m_l10n = nullptr;
    ColorScheme m_scheme;
    QList<ReferenceDocument> m_documents;
    std::optional<QString> m_selectedId;

    QLabel* m_title = nullptr;
    QToolButton* m_add = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_chipRow = nullptr;
    QHBoxLayout* m_chipLayout = nullptr;
    QList<DocumentChip*> m_chips;
    DocumentPreview* m_preview = nullptr;
};
