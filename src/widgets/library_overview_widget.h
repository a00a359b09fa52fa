#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class ZarnMapController;

// A read-only view of the library: the logo, the number of maps and their titles, newest first.
// It only reads the controller and redraws when the controller changes.
class LibraryOverviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit LibraryOverviewWidget(ZarnMapController& controller, QWidget* parent = nullptr);

private:
    void refresh();

    ZarnMapController& m_controller;
    QLabel* m_count = nullptr;
    QListWidget* m_list = nullptr;
};
