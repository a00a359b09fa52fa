#pragma once

#include <QMainWindow>

class MessageBar;
class PageStack;

// The one window: a stack of full-window pages with the transient message floating over its
// bottom edge. It reports the moments when pending edits must reach the disk.
class AppWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit AppWindow(QWidget* parent = nullptr);

    PageStack* pages() const { return m_pages; }
    MessageBar* messageBar() const { return m_messageBar; }

Q_SIGNALS:
    void closing();
    void minimized();
    // The system's language preferences changed.
    void systemLocaleChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PageStack* m_pages;
    MessageBar* m_messageBar;
};
