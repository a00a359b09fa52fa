/*
 * Builds a settings row whose checkbox never changes state by itself. A click on the box, or a
 * left-button release anywhere on the row, only emits toggleRequested. The shown state changes
 * only when the owner calls setChecked.
 */
#include "widgets/settings/checkbox_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

CheckboxRow::CheckboxRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("checkboxRow"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    m_box = new QCheckBox(this);
    row->addWidget(m_box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setWordWrap(true);
    m_help = new QLabel(this);
    m_help->setObjectName(QStringLiteral("rowHelp"));
    m_help->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_help);
    row->addLayout(texts, 1);
    // The controller holds the value: a click asks for the change and the box follows the answer.
    connect(m_box, &QCheckBox::clicked, this, [this](bool checked) {
        // clicked arrives after the box has already flipped, so it is flipped back here and the
        // new value goes out only as a request.
        m_box->setChecked(!checked);
        Q_EMIT toggleRequested(checked);
    });
}

void CheckboxRow::setTexts(const QString& title, const QString& help) {
    m_title->setText(title);
    m_help->setText(help);
    m_box->setAccessibleName(title);
    m_box->setAccessibleDescription(help);
}

void CheckboxRow::setChecked(bool checked) {
    m_box->setChecked(checked);
}

bool CheckboxRow::isChecked() const {
    return m_box->isChecked();
}

void CheckboxRow::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the row counts, so pressing and then dragging off cancels; every other
    // release goes on to QWidget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT toggleRequested(!m_box->isChecked());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
