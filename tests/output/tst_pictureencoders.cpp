// The encoders that compress page pictures off the writing thread: every
// picture's samples come back as flateEncode makes them, whoever compressed
// them, and a picture dropped before its turn comes back as a failure
// instead of being waited for.

#include "OstTest.h"

#include "output/FlateEncode.h"
#include "output/PictureEncoders.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

QImage picture(int n)
{
    QImage image(30 + n, 20 + n % 7, n % 5 == 0 ? QImage::Format_Mono : QImage::Format_ARGB32);
    image.fill(0);
    for (int y = 0; y < image.height(); ++y)
        image.setPixel((y * n) % image.width(), y, image.depth() == 1 ? 1 : qRgb(n * 7 % 256, y * 3, 200));
    return image;
}

} // namespace

class PictureEncodersTest : public QObject
{
    Q_OBJECT

private slots:
    void samplesAsFlateEncodeMakesThem_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("this thread only") << 0;
        QTest::newRow("one encoder") << 1;
        QTest::newRow("three encoders") << 3;
    }

    void samplesAsFlateEncodeMakesThem()
    {
        QFETCH(int, threads);
        PictureEncoders encoders(threads);
        QCOMPARE(encoders.threadCount(), threads);
        std::vector<std::shared_ptr<EncodeJob>> jobs;
        for (int n = 1; n <= 40; ++n)
            jobs.push_back(encoders.encode(picture(n), n % 3 == 0));
        for (int n = 1; n <= 40; ++n) {
            const EncodedPicture e = encoders.take(jobs[size_t(n - 1)]);
            QImage expected = picture(n);
            QByteArray samples;
            QVERIFY(flateEncode(expected, samples, n % 3 == 0));
            QVERIFY(e.ok);
            QCOMPARE(e.samples, samples);
            QCOMPARE(QSize(e.width, e.height), expected.size());
            QCOMPARE(e.mono, n % 5 == 0);
        }
    }

    void droppedPicturesFail()
    {
        PictureEncoders encoders(1);
        // A picture of noise keeps the one encoder busy while the others
        // are queued and dropped.
        QImage noise(800, 800, QImage::Format_ARGB32);
        quint32 seed = 1;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
        std::vector<std::shared_ptr<EncodeJob>> jobs { encoders.encode(noise, false) };
        for (int n = 1; n <= 20; ++n)
            jobs.push_back(encoders.encode(picture(n), false));
        encoders.clear();
        int failed = 0;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const EncodedPicture e = encoders.take(jobs[i]);
            if (!e.ok) {
                ++failed;
                continue;
            }
            QImage expected = i == 0 ? noise : picture(int(i));
            QByteArray samples;
            QVERIFY(flateEncode(expected, samples, false));
            QCOMPARE(e.samples, samples);
        }
        QVERIFY(failed >= 1);
        QVERIFY(!encoders.take(encoders.encode(QImage(), false)).ok);
    }
};

OST_TEST(PictureEncodersTest)

#include "tst_pictureencoders.moc"
