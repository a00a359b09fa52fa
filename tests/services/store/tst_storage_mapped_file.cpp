#include "services/store/library_reader.h"
#include "services/store/mapped_file.h"

#include <QTemporaryDir>
#include <QTest>

class TstStorageMappedFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsWithATerminator_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("part of a page") << 100;
        QTest::newRow("whole pages") << 8192; // nothing of the file's last page is left for a zero
    }
    void endsWithATerminator() {
        QFETCH(int, size);
        QTemporaryDir dir;
        QFile file(dir.filePath("f"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        MappedFile mapped(file.fileName());
        QVERIFY(mapped.isValid());
        QCOMPARE(mapped.size(), qint64(size));
        QCOMPARE(QByteArray(mapped.data()), QByteArray(size, 'x'));
        mapped.data()[0] = 'y'; // private: the file keeps its bytes
        QCOMPARE(mapped.original(0, qMin(size, 1)), QByteArray(qMin(size, 1), 'x'));
    }

    // Another program truncating the file once it is read changes nothing of what was read.
    void truncatedAfterReadingKeepsTheBytes() {
        QTemporaryDir dir;
        QFile file(dir.filePath("f"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(64 * 1024, 'x'));
        file.flush();
        MappedFile mapped(file.fileName());
        QVERIFY(file.resize(0));
        QCOMPARE(mapped.data()[40000], 'x');
        QCOMPARE(mapped.data()[64 * 1024], '\0');
        QVERIFY(!mapped.wasTruncated());
        QCOMPARE(LibraryReader::readFile(file.fileName()).has_value(), true); // empty now: an empty library
    }
};

QTEST_GUILESS_MAIN(TstStorageMappedFile)
#include "tst_storage_mapped_file.moc"
