#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <optional>

class QDBusVariant;

// Whether the system asks for a dark appearance, and when that changes.
//
// On Linux the desktop portal's "color-scheme" setting answers and announces changes; without a
// portal (or when it has no preference) a GTK_THEME ending in ":dark" or a dark window colour in
// the platform's own palette decides. ZARNMAP_THEME=light|dark overrides all of it.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    // `platformPalette`: the toolkit's palette before the application replaced it.
    explicit SystemAppearance(const QPalette& platformPalette, QObject* parent = nullptr);

    bool prefersDark() const { return m_dark; }

    // The portal's value (an unsigned number, possibly wrapped in D-Bus variants): 1 dark,
    // 2 light, anything else no preference.
    static std::optional<bool> darkFromPortalValue(const QVariant& value);
    static std::optional<bool> darkFromOverride(const QString& value);
    static std::optional<bool> darkFromGtkTheme(const QString& gtkTheme);
    static bool darkFromPalette(const QPalette& palette);

Q_SIGNALS:
    void prefersDarkChanged(bool dark);

private Q_SLOTS:
    void onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<bool> readPortal() const;
    bool fallback() const;
    void update(bool dark);

    QPalette m_platformPalette;
    bool m_dark = false;
};
