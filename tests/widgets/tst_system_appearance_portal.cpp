/*
 * Checks that SystemAppearance reads the desktop portal's colour scheme at start and follows its
 * change signal. A private dbus-daemon is started once, and each data row exports a fake
 * org.freedesktop.portal.Settings object on it from a separate thread, either with ReadOne
 * (Portal) or with only Read (OldPortal). The reader is built after the portal is registered, so
 * its first answer comes from the fake.
 */
#include "widgets/theme/system_appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

// Answers only the appearance group's color-scheme key with the portal's scheme; any other key
// gets 0, which the portal-value table in tst_theme treats as no preference.
QVariant schemeValue(uint scheme, const QString& group, const QString& key) {
    if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
        return QVariant::fromValue(scheme);
    return QVariant::fromValue(0u);
}

} // namespace

// An older portal: only Read, which wraps the value in one more variant.
class OldPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The number the portal reports; 1 is read as dark and 2 as light, as the checks in
    // readsAndFollowsThePortal show.
    uint scheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(schemeValue(scheme, group, key))));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class Portal : public OldPortal {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public Q_SLOTS:
    // Same value as Read, wrapped in one variant instead of two.
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        return QDBusVariant(schemeValue(scheme, group, key));
    }
};

// The portal on a private session bus, served from its own thread: the reader blocks on its call.
class TstSystemAppearancePortal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void readsAndFollowsThePortal_data();
    void readsAndFollowsThePortal();

private:
    // The dbus-daemon child process acting as the session bus; m_address holds the address it
    // printed.
    QProcess m_bus;
    QString m_address;
};

void TstSystemAppearancePortal::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed (scripts/setup.sh installs dbus)");
    // --print-address=1 writes the bus address to standard output, read back as the first line;
    // --nofork keeps the daemon a direct child that terminate() can stop.
    m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY(m_bus.canReadLine());
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    // Cleared so a value left in the caller's environment plays no part in what SystemAppearance
    // reports.
    qunsetenv("ZARNMAP_THEME");
}

void TstSystemAppearancePortal::cleanupTestCase() {
    m_bus.terminate();
    // Waits at most 3 s for the daemon to exit.
    m_bus.waitForFinished(3000);
}

void TstSystemAppearancePortal::readsAndFollowsThePortal_data() {
    QTest::addColumn<bool>("modern");
    QTest::newRow("ReadOne") << true;
    QTest::newRow("Read only") << false;
}

void TstSystemAppearancePortal::readsAndFollowsThePortal() {
    QFETCH(bool, modern);
    QThread thread;
    thread.start();
    OldPortal* portal = modern ? new Portal : new OldPortal;
    portal->scheme = 1;
    // A distinct connection name per data row ("portal-1" or "portal-0"), so each row opens its
    // own connection to the private bus.
    const QString name = QStringLiteral("portal-%1").arg(modern);
    QDBusConnection service = QDBusConnection::connectToBus(m_address, name);
    QVERIFY(service.isConnected());
    // Registering gives the portal helper children, which must move to the thread with it.
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    portal->moveToThread(&thread);

    // The portal reports 1 at this point, so the reader starts out preferring dark.
    SystemAppearance appearance(QApplication::palette());
    QVERIFY(appearance.prefersDark());

    // The system switches to light while running, then says something unrelated.
    QSignalSpy changed(&appearance, &SystemAppearance::prefersDarkChanged);
    // Queued to the portal's thread, where the portal now lives; the second signal names another
    // group and must be ignored.
    QMetaObject::invokeMethod(portal, [portal] {
        Q_EMIT portal->SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                                      QStringLiteral("color-scheme"), QDBusVariant(QVariant::fromValue(2u)));
        Q_EMIT portal->SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("color-scheme"), QDBusVariant(QVariant::fromValue(1u)));
    });
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toBool(), false);
    QVERIFY(!appearance.prefersDark());
    // Waits a little longer so a late second prefersDarkChanged from the unrelated signal would be
    // caught.
    QTest::qWait(100);
    QCOMPARE(changed.size(), 1);

    service.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    // Deleted by its own thread's event loop before that thread stops; the connection is closed
    // last, after the object is gone.
    QMetaObject::invokeMethod(portal, &QObject::deleteLater);
    thread.quit();
    thread.wait();
    QDBusConnection::disconnectFromBus(name);
}

QTEST_MAIN(TstSystemAppearancePortal)
#include "tst_system_appearance_portal.moc"
