#include "services/store/json_file_stream.h"

#include <QTemporaryDir>
#include <QTest>

// Past its first buffer the stream writes on another thread while the caller goes on: the file
// must hold every byte in order, and a failed write must still be reported to the caller.
class TstJsonFileStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bytesArriveInOrder() {
        QTemporaryDir dir;
        QFile file(dir.filePath("out.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QByteArray expected;
        {
            JsonFileStream out(file, 4096);
            for (int i = 0; i < 3000; ++i) {
                const QByteArray number = QByteArray::number(i);
                out.write(number.constData(), number.size()); // short, copied
                out.Put(',');
                expected += number + ',';
                if (i % 97 == 0) { // a block bypassing the buffer, and one that takes several
                    const QByteArray block(i % 2 ? 300 : 9000, char('a' + i % 26));
                    out.write(block.constData(), block.size());
                    expected += block;
                }
                char* at = out.claim(8);
                std::memcpy(at, "<claim>", 7);
                out.commit(at + 7);
                expected += "<claim>";
            }
            out.Flush();
            QVERIFY(!out.failed());
        }
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void failedBackgroundWritesAreReported_data() {
        QTest::addColumn<int>("bytes");
        QTest::newRow("within the first buffer") << 100;
        QTest::newRow("past it") << 200'000;
    }
    void failedBackgroundWritesAreReported() {
        QFETCH(int, bytes);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        JsonFileStream out(full, 4096);
        for (int i = 0; i < bytes; ++i)
            out.Put('x');
        out.Flush();
        QVERIFY(out.failed());
        QVERIFY(!out.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstJsonFileStream)
#include "tst_json_file_stream.moc"
