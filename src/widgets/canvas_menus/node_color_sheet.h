#pragma once

#include <QDialog>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class AppLocalizations;
class QAbstractButton;
struct ColorScheme;

// The name of node colour `index` (0 to 5) in the interface language: "Blue", "Green"...
QString nodeColorName(int index, const AppLocalizations& l10n);

// A bottom sheet of six colour swatches, filled with the colours the nodes take in the current
// theme and named after their colour. Choosing one closes the sheet with its index; closing it
// any other way chooses nothing. `markedIndex` gets a thicker primary-coloured ring.
class NodeColorSheet final : public QDialog {
    Q_OBJECT

public:
    NodeColorSheet(std::optional<int> markedIndex, const AppLocalizations& l10n, const ColorScheme& scheme,
                   QWidget* parent = nullptr);

    std::optional<int> chosenIndex() const { return m_chosen; }
    const QList<QAbstractButton*>& swatches() const { return m_swatches; }

    static constexpr int swatchSize = 42;
    static constexpr int gap = 12;
    static constexpr int margin = 18;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layOutSwatches();
    QPainterPath sheetShape() const;
    int heightForWidth(int width) const override;

    QList<QAbstractButton*> m_swatches;
    std::optional<int> m_chosen;
    QColor m_background;
};

// Opens the sheet at the bottom of `parent`'s window without blocking. The chosen index goes to
// `onChosen` while `guard` still exists; the sheet deletes itself when closed.
void openNodeColorSheet(std::optional<int> markedIndex, const AppLocalizations& l10n,
                        const ColorScheme& scheme, QWidget* parent, QPointer<QObject> guard,
                        std::function<void(int)> onChosen);
