#pragma once

#include "utils/monotonic_clock.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/ui_context.h"

#include <QWidget>

class ClockedTimeout;
class QLabel;
class QPushButton;

// The transient message at the bottom of the window ("Map saved.", "Import failed: ..."): it floats
// over the lower edge of its parent, stays a few seconds (longer for long texts) and a newer
// message replaces it. Clicking it dismisses it. A message may offer one action ("Undo") as a
// button: it acts once, while the message shows, and closes the message.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    explicit MessageBar(QWidget* parent);

    void showMessage(const QString& text, const MessageAction& action = {});
    void dismiss();
    QString text() const;
    QPushButton* actionButton() const { return m_action; }
    void setScheme(const ColorScheme& scheme);
    // The clock a message's time is measured on.
    void setClock(MonotonicClock clock);
    // Dismisses the message once the clock has passed its time (the timer calls it; tests may too).
    void checkTimeout();

    // How long a message of this length stays.
    static int durationMs(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* m_label;
    QPushButton* m_action;
    std::function<void()> m_run;
    ClockedTimeout* m_timeout;
    ColorScheme m_scheme;
};
