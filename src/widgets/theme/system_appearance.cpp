/*
 * Decides whether the system prefers a dark look. The ZARNMAP_THEME override is checked first,
 * then the desktop portal's colour-scheme setting over the session D-Bus, then GTK_THEME, and last
 * the platform palette. Unless overridden, the constructor takes the first answer and subscribes
 * to the portal's SettingChanged signal. Each later change goes through the same parsing and
 * fallback and is emitted only when the answer flips.
 */
#include "widgets/theme/system_appearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// Start-up waits at most this long for the portal.
constexpr int kPortalTimeoutMs = 800;

} // namespace

SystemAppearance::SystemAppearance(const QPalette& platformPalette, QObject* parent)
    : QObject(parent), m_platformPalette(platformPalette) {
    // An override skips the portal entirely, including the change subscription, so the value never
    // changes for this object.
    if (const auto forced = darkFromOverride(qEnvironmentVariable("ZARNMAP_THEME"))) {
        m_dark = *forced;
        return;
    }
    // When the portal is absent, fails or has no preference, GTK_THEME and then the palette
    // decide.
    m_dark = readPortal().value_or(fallback());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<bool> SystemAppearance::darkFromPortalValue(const QVariant& value) {
    // Unwraps up to four nested QDBusVariant layers; the exact metaType test stops at values that
    // merely convert to one.
    QVariant inner = value;
    // Read() wraps the value in one more variant than ReadOne().
    for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>() &&
                        inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    // toUInt also accepts a numeric string such as "1", so strings are rejected explicitly and
    // only a real number counts.
    if (!ok || inner.metaType().id() == QMetaType::QString)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

std::optional<bool> SystemAppearance::darkFromOverride(const QString& value) {
    // Case and surrounding spaces are ignored, so " Dark " counts as dark; anything else, empty
    // included, means no override.
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("dark"))
        return true;
    if (v == QLatin1String("light"))
        return false;
    return std::nullopt;
}

std::optional<bool> SystemAppearance::darkFromGtkTheme(const QString& gtkTheme) {
    // Only an unset or empty GTK_THEME gives no answer. Any other name without a dark suffix
    // counts as light, so the palette is then not consulted.
    if (gtkTheme.isEmpty())
        return std::nullopt;
    return gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive) ||
           gtkTheme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive);
}

bool SystemAppearance::darkFromPalette(const QPalette& palette) {
    // Text lighter than the window means a dark palette; equal lightness counts as light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

std::optional<bool> SystemAppearance::readPortal() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checks the bus and the portal's registration first, so a missing portal costs no timed-out
    // call.
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    const auto registered = bus.interface()->isServiceRegistered(kPortalService);
    if (!registered.isValid() || !registered.value())
        return std::nullopt;
    // ReadOne is the current method; older portals only have the deprecated Read.
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, method);
        call << kAppearanceGroup << kColorSchemeKey;
        // Blocks the caller up to kPortalTimeoutMs per call, so there are at most two such waits
        // when ReadOne is unknown.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return darkFromPortalValue(reply.arguments().constFirst());
        // Only UnknownMethod moves on to Read. Any other error, a timeout or an empty reply ends
        // the search with no answer.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    return std::nullopt;
}

bool SystemAppearance::fallback() const {
    if (const auto gtk = darkFromGtkTheme(qEnvironmentVariable("GTK_THEME")))
        return *gtk;
    return darkFromPalette(m_platformPalette);
}

void SystemAppearance::onPortalSettingChanged(const QString& group, const QString& key,
                                              const QDBusVariant& value) {
    // Other portal settings arrive on the same signal and are ignored.
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    // A change to "no preference" re-runs the fallback instead of keeping the previous value.
    update(darkFromPortalValue(value.variant()).value_or(fallback()));
}

void SystemAppearance::update(bool dark) {
    // Identical repeated answers emit nothing, so they cause no restyle.
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT prefersDarkChanged(dark);
}
