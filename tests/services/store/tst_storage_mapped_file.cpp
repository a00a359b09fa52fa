#include "services/store/library_reader.h"
#include "services/store/mapped_file.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that lost everything from `keep` on between the reader taking its size and reading it.
class ShrinkingFile : public QIODevice {
public:
    ShrinkingFile(const QByteArray& bytes, qint64 keep) : m_bytes(bytes), m_keep(keep) {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = qBound<qint64>(0, m_keep - pos(), max);
        if (n > 0)
            memcpy(out, m_bytes.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_keep;
};

} // namespace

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

    // The file shrinks between taking its size and reading it: told, and nothing past its end read.
    void shrinkingWhileReadIsTold() {
        const QByteArray library = "[{\"id\": \"m\", \"rootNodeId\": \"r\"}]";
        ShrinkingFile shrinking(library, 10);
        MappedFile read(shrinking);
        QVERIFY(read.isValid());
        QVERIFY(read.wasTruncated());
        QCOMPARE(QByteArray(read.data(), 10), library.left(10));
        QCOMPARE(QByteArray(read.data() + 10, library.size() - 10 + 1),
                 QByteArray(library.size() - 10 + 1, '\0'));

        ShrinkingFile again(library, 10);
        QVERIFY(!LibraryReader::read(again).has_value());
        ShrinkingFile whole(library, library.size());
        const auto result = LibraryReader::read(whole);
        QVERIFY(result.has_value());
        QCOMPARE(result->maps.size(), 1);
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
