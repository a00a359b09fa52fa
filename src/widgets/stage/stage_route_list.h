#pragma once

#include <QListWidget>
#include <QString>

// The talk route as a numbered outline, the current node highlighted; activating a row asks for
// that node.
class StageRouteList : public QListWidget {
    Q_OBJECT

public:
    struct Row {
        QString number;
        QString text;
        int depth = 0;
        QString detail; // rehearsal times, may be empty
    };

    explicit StageRouteList(QWidget* parent = nullptr);

    void setRows(const QList<Row>& rows);
    void setCurrent(int index);

Q_SIGNALS:
    void rowRequested(int index);
};
