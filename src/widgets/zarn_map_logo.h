#pragma once

#include <QWidget>

// The application's logo, drawn as a square of the given side.
class ZarnMapLogo : public QWidget {
    Q_OBJECT

public:
    explicit ZarnMapLogo(int size, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};
