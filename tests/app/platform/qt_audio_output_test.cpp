/*
 * Checks that QtAudioOutput fails with a readable text when no device exists or the rate is
 * unusable, and that other calls on an output that never started do nothing harmful. Each output
 * gets a lookup function that counts its calls, so each test can tell whether and how often start
 * looked for a device.
 */
#include "app/platform/qt_audio_output.h"

#include <QTest>

#include <limits>
#include <vector>

namespace veltoria {

class QtAudioOutputTest : public QObject {
    Q_OBJECT

private slots:
    void withoutADeviceStartingFailsWithATextAndNothingElseBreaks() {
        int lookups = 0;
        // The lookup returns a null QAudioDevice, so start has no device to open; the counter
        // shows start looks exactly once per attempt.
        QtAudioOutput output([&] {
            ++lookups;
            return QAudioDevice();
        });
        const Result<void> started = output.start(16000);
        QVERIFY(!started);
        QCOMPARE(started.error(), "No audio output device is available on this computer.");
        QCOMPARE(lookups, 1);
        QVERIFY(!output.running());

        // The capture goes on calling the output as if it played.
        const std::vector<float> samples(480, 0.25F);
        // Push, setSampleRate and a repeated stop on an output that never started are expected to
        // queue nothing, return an error text or do nothing.
        output.push(samples);
        QCOMPARE(output.backlogBytes(), qsizetype(0));
        QCOMPARE(output.setSampleRate(44100).error(), "The audio output is not playing.");
        output.stop();
        output.stop();
        QVERIFY(!output.start(16000)); // each start looks for a device again
        QCOMPARE(lookups, 2);
    }

    // Each row pairs a rate with the text start must give; the rate is printed as given, so 3e9
    // reads 3000000000 and NaN reads nan.
    void ratesNoFormatTakesAreRefusedBeforeLookingForADevice_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "The audio output cannot play at 0 Hz.";
        QTest::newRow("negative") << -8000.0 << "The audio output cannot play at -8000 Hz.";
        QTest::newRow("below one") << 0.5 << "The audio output cannot play at 0.5 Hz.";
        QTest::newRow("beyond an audio format")
            << 3e9 << "The audio output cannot play at 3000000000 Hz.";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN()
                                      << "The audio output cannot play at nan Hz.";
    }
    void ratesNoFormatTakesAreRefusedBeforeLookingForADevice() {
        QFETCH(double, rate);
        QFETCH(QString, text);
        int lookups = 0;
        QtAudioOutput output([&] {
            ++lookups;
            return QAudioDevice();
        });
        const Result<void> started = output.start(rate);
        QVERIFY(!started);
        QCOMPARE(QString::fromStdString(started.error()), text);
        // No lookup at all: the rate is refused before any device is sought.
        QCOMPARE(lookups, 0);
    }
};

} // namespace veltoria

QTEST_GUILESS_MAIN(veltoria::QtAudioOutputTest)
#include "qt_audio_output_test.moc"
