#pragma once

#include <QString>
#include <QWidget>

// What every screen puts around its content: shows the content unchanged and, whenever it is shown
// or given a different title while shown, makes its title the title of the window. A page that
// comes back to the top of the stack is shown again, so going back restores its title.
class AppWindowTitle : public QWidget {
    Q_OBJECT

public:
    AppWindowTitle(const QString& title, QWidget* content, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    // The title was handed to the window.
    void titleApplied(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();

    QString m_title;
    QWidget* m_content;
};
