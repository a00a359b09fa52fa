#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// A setting that is on or off: a checkbox, a bold title and a help text. Clicking anywhere on the
// row asks for the opposite value; the box shows only what `setChecked` says.
class CheckboxRow : public QWidget {
    Q_OBJECT

public:
    explicit CheckboxRow(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& help);
    void setChecked(bool checked);
    bool isChecked() const;
    QCheckBox* checkBox() const { return m_box; }

Q_SIGNALS:
    void toggleRequested(bool checked);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* m_box;
    QLabel* m_title;
    QLabel* m_help;
};
