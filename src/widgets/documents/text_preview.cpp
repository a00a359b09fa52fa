/*
 * Builds a document preview with a header of icon and bold name, then a thin divider, then a
 * rich-text browser that takes the remaining height. show() fills the parts: the icon at 22×22,
 * the name cut to the widget's current width with the full name as tooltip, and the body from
 * toHtml(). toHtml() turns each paragraph into one <p> carrying its indent, and each run into
 * escaped text wrapped in the tags for its styles.
 */
#include "widgets/documents/text_preview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

TextPreview::TextPreview(QWidget* parent) : QWidget(parent) {
    m_icon = new QLabel(this);
    m_name = new QLabel(this);
    QFont font = m_name->font();
    font.setPixelSize(15);
    font.setBold(true);
    m_name->setFont(font);
    // Plain text format keeps a file name that contains "<" or "&" from being read as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(40);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    m_body = new QTextBrowser(this);
    m_body->setFrameShape(QFrame::NoFrame);
    // The browser does not navigate when a link in the body is clicked.
    m_body->setOpenLinks(false);
    m_body->document()->setDocumentMargin(16);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 14, 8);
    header->setSpacing(8);
    header->addWidget(m_icon);
    header->addWidget(m_name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addWidget(m_body, 1);
}

QString TextPreview::toHtml(const ReferenceDocumentTextPreview& preview) {
    QString html;
    for (const ReferenceDocumentPreviewParagraph& paragraph : preview.paragraphs) {
        // The indent is rounded to whole pixels, so an indent of 12.6 gives margin-left:13px. The
        // 10px bottom margin is the only spacing between paragraphs.
        html += QStringLiteral(
                    "<p style=\"margin-top:0; margin-bottom:10px; margin-left:%1px; line-height:135%;\">")
                    .arg(qRound(paragraph.indent));
        for (const ReferenceDocumentPreviewRun& run : paragraph.runs) {
            // Escaping comes before the newline replacement, so the inserted <br/> tags are the
            // only markup in the run. Each \r is first turned into \n, so both kinds of line end
            // become breaks.
            QString text = run.text.toHtmlEscaped();
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'))
                .replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
            // The tags nest in a fixed order, with underline outermost: a bold, italic, underlined
            // run becomes <u><i><b>text</b></i></u>.
            if (run.bold)
                text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            if (run.italic)
                text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
            if (run.underline)
                text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
            html += text;
        }
        html += QStringLiteral("</p>");
    }
    return html;
}

void TextPreview::show(const QIcon& icon, const QString& name, const ReferenceDocumentTextPreview& preview) {
    m_icon->setPixmap(icon.pixmap(22, 22));
    // The name gets the widget width less 60 px, but never less than 60 px. At width 300 it may
    // use 240 px; at width 100 it still gets 60. The width is read at call time, so a later resize
    // does not re-elide the name.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, std::max(60, width() - 60)));
    m_name->setToolTip(name);
    m_body->setHtml(toHtml(preview));
    m_body->setAccessibleName(name);
}
