#pragma once

#include "models/reference_document.h"
#include "widgets/theme/color_scheme.h"

#include <QFrame>

class QLabel;
class QToolButton;

// One attached document in the panel's strip: its kind, its name and a delete button. A click
// elsewhere on the chip selects it.
class DocumentChip : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 150;

    DocumentChip(const ReferenceDocument& document, bool selected, const ColorScheme& scheme,
                 const QString& deleteTip, QWidget* parent = nullptr);

    const QString& documentId() const { return m_id; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QToolButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void selectRequested(const QString& id);
    void deleteRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_id;
    bool m_selected = false;
    ColorScheme m_scheme;
    QToolButton* m_delete = nullptr;
};
