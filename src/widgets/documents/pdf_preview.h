#pragma once

#include <QBuffer>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

// The pages of a PDF from its bytes, scrolling, zoomable, with the page count. Reports whether the
// bytes could be read as a PDF.
class PdfPreview : public QWidget {
    Q_OBJECT

public:
    explicit PdfPreview(QWidget* parent = nullptr);

    void setTips(const QString& zoomIn, const QString& zoomOut, const QString& preview);
    // What shows around and between the pages (the view paints it with its Dark role).
    void setBackground(const QColor& color);
    // Shows the document; `loaded` or `failed` follows.
    void load(const QByteArray& bytes);
    void clear();
    int pageCount() const;
    QPdfView* view() const { return m_view; }
    QPdfDocument* document() const { return m_document; }

Q_SIGNALS:
    void loaded();
    void failed();

private:
    void zoomBy(double factor);
    void updatePageLabel();

    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
    QBuffer* m_buffer = nullptr;
    QByteArray m_bytes;
    QLabel* m_pages = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};
