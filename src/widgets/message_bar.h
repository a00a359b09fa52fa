#pragma once

#include "widgets/theme/color_scheme.h"

#include <QTimer>
#include <QWidget>

class QLabel;

// The transient message at the bottom of the window ("Map saved.", "Import failed: ..."): it floats
// over the lower edge of its parent, stays a few seconds (longer for long texts) and a newer
// message replaces it. Clicking it dismisses it.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    explicit MessageBar(QWidget* parent);

    void showMessage(const QString& text);
    void dismiss();
    QString text() const;
    void setScheme(const ColorScheme& scheme);

    // How long a message of this length stays.
    static int durationMs(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* m_label;
    QTimer m_timer;
    ColorScheme m_scheme;
};
