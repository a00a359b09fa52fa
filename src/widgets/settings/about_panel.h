#pragma once

#include <QWidget>

class AppLocalizations;
class QLabel;
struct ColorScheme;

// The logo and name, then the support address, the legal notice and the credit line, each set
// when the program is built.
class AboutPanel : public QWidget {
    Q_OBJECT

public:
    explicit AboutPanel(QWidget* parent = nullptr);

    void retranslate(const AppLocalizations& l10n);
    void setScheme(const ColorScheme& scheme);

    QLabel* supportLine() const { return m_support; }
    QLabel* rightsLine() const { return m_rights; }
    QLabel* creditLine() const { return m_credit; }

private:
    QLabel* m_supportIcon;
    QLabel* m_rightsIcon;
    QLabel* m_creditIcon;
    QLabel* m_support;
    QLabel* m_rights;
    QLabel* m_credit;
};
