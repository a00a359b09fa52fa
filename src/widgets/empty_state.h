#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
struct ColorScheme;

// A centred block telling why a view is empty: an icon in the accent colour, a headline and a
// muted message, at most 420 wide.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(QWidget* parent = nullptr);

    // `icon` is drawn at 56 pixels.
    void setContent(const QIcon& icon, const QString& title, const QString& message);
    void setScheme(const ColorScheme& scheme);

    QString title() const;
    QString message() const;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};
