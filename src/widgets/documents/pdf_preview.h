#pragma once

#include <QWidget>

class PdfPageView;
class PdfRenderClient;
class QLabel;
class QToolButton;

// The pages of a PDF from its bytes, scrolling, zoomable, with the page count. The pages are drawn by
// the helper process behind `client()`; this process never parses the document. Reports whether it
// could be shown: `failed` also follows when the helper breaks down on it later.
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
    // Starts the helper ahead of a document, or ends it while no preview can be seen.
    void warmUp();
    void stopHelper();
    void resumeHelper();
    PdfPageView* view() const { return m_view; }
    PdfRenderClient* client() const { return m_client; }

Q_SIGNALS:
    void loaded();
    void failed();

private:
    void updatePageLabel();

    PdfRenderClient* m_client = nullptr;
    PdfPageView* m_view = nullptr;
    QLabel* m_pages = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};
