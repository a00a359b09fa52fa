#pragma once

#include <QListView>

class MapListModel;
class MapTileDelegate;

// The scrolling list of map tiles. A click on a tile asks to open it, a click on its actions
// button (or the menu key, or Shift+F10) asks for its actions; Enter opens the current tile.
class MapListView : public QListView {
    Q_OBJECT

public:
    explicit MapListView(QWidget* parent = nullptr);

    MapTileDelegate* tileDelegate() const { return m_delegate; }
    // The tile's actions button in viewport coordinates.
    QRect menuButtonRect(int row) const;

Q_SIGNALS:
    void openRequested(const QString& mapId);
    // `globalPos`: where the menu should appear.
    void actionsRequested(const QString& mapId, const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString idAt(const QModelIndex& index) const;

    MapTileDelegate* m_delegate;
};
