/*
 * Writes text through CSVDocument into temporary folders and compares the bytes on disk. The cases
 * are a two-frame TelemetryModel's csv() output, a short UTF-8 string written over a longer old
 * file, and a write into a folder that is really a plain file. That last write must fail with a
 * message naming the file and leave nothing behind.
 */
#include "app/live/csv_document.h"
#include "kit/link/telemetry_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace veltoria {

namespace {

// A file that cannot be opened reads as a marker text, so a missing file fails the comparison
// instead of matching empty bytes.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

/// Two frames of a stream: a steady board, then a tilted one touching the strip.
TelemetryModel smallWindow() {
    TelemetryFrame first;
    first.seq = 1;
    first.timeMs = 1000;
    first.flags = 0x0B;
    first.imuStateCode = 2;
    first.veltoStateCode = 5;
    first.accelMg = {0, 0, 1000};
    first.imuSamples = 1;
    first.calibrations = 1;
    TelemetryFrame second = first;
    second.seq = 2;
    second.timeMs = 1020;
    second.flags = 0x0F;
    second.accelMg = {-120, 30, 990};
    second.gyroDdps = {125, -10, 3};
    second.pitchCdeg = -1234;
    second.rollCdeg = 4500;
    second.touchPos = 8192;
    second.touchSize = 1638;
    second.imuSamples = 2;
    TelemetryModel model(10, 1200);
    const TimedFrame frames[] = {{first, 10.0}, {second, 10.02}};
    model.apply(frames, 0);
    return model;
}

} // namespace

class CSVDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheSensorHistoryByteForByte() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("velto-sensors.csv"));
        QVERIFY(CSVDocument{smallWindow().csv()}.write(path));
        // Device time counts from the first frame, 1000 ms as 0.000 and 1020 ms as 0.020. The
        // frame without a touch leaves its touch columns empty, and the touching frame fills only
        // t0, repeating touch_pos and touch_size.
        QCOMPARE(
            bytesOf(path),
            QByteArray("device_time_s,host_time_s,seq,gap_before,imu_valid,calibrated,ax_g,ay_g,"
                       "az_g,gx_dps,gy_dps,gz_dps,pitch_deg,roll_deg,touch,touch_pos,touch_size,"
                       "imu_state,velto_state,imu_samples,taps,calibrations,device_skipped,"
                       "touch_count,t0_pos,t0_size,t1_pos,t1_size,t2_pos,t2_size,t3_pos,t3_size,"
                       "t4_pos,t4_size\n"
                       "0.000,10.0000,1,0,1,1,0.000,0.000,1.000,0.0,0.0,0.0,0.00,0.00,0,,,2,5,1,0,"
                       "1,0,0,,,,,,,,,,\n"
                       "0.020,10.0200,2,0,1,1,-0.120,0.030,0.990,12.5,-1.0,0.3,-12.34,45.00,1,"
                       "0.5000,0.1000,2,5,2,0,1,0,1,0.5000,0.1000,,,,,,,,\n"));
    }

    void writesTheTextAsUtf8WithNothingAddedAndReplacesAnOldFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is 200 bytes, longer than the new text, so any leftover tail would show
        // in the comparison.
        old.write(QByteArray(200, 'x'));
        old.close();

        // U+266F takes three bytes in UTF-8, so any other encoding would change the bytes compared
        // below.
        const std::string text = "\"ch1 Note On C\u266F4\"";
        QVERIFY(CSVDocument{text}.write(path));
        QCOMPARE(bytesOf(path), QByteArray::fromStdString(text)); // no mark, no newline, no rest
    }

    void failureNamesTheFileAndLeavesNothingBehind() {
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(QStringLiteral("plain"));
        // A plain file named plain stands where the target's folder should be, so the write must
        // fail.
        QFile(notAFolder).open(QIODevice::WriteOnly);
        const Result<void> written =
            CSVDocument{"a,b\n"}.write(notAFolder + QStringLiteral("/out.csv"));
        QVERIFY(!written);
        QVERIFY2(QString::fromStdString(written.error())
                     .startsWith(QStringLiteral("Could not save \u201Cout.csv\u201D: ")),
                 written.error().c_str());
        // Only plain remains, so the failed write left no partial or temporary file in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("plain")});
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::CSVDocumentTest)
#include "csv_document_test.moc"
