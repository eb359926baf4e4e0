#include "app/live/board_pose.h"
#include "app/live/playing_now.h"
#include "app/look/zone_strip.h"
#include "tests/app/support/view_support.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace veltoria {

namespace {

// Shows `widget` at `width` and lets its first paint happen.
void showAt(QWidget& widget, int width) {
    widget.resize(width, widget.sizeHint().height());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
}

// What is on screen, as the repaints left it, against a picture drawn afresh.
void expectDrawnAsAfresh(QWidget& widget) {
    const QImage screen =
        widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage afresh = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), afresh.size());
    QVERIFY(screen == afresh);
}

// A roll past `from` whose needle, `pixels` further right, is still in the zone of `from`.
double sameZoneRoll(const DeviceConfig& config, double from, double pixels, int width) {
    const ZoneStripLayout::Mark start = ZoneStripLayout::mark(config, from, width);
    double roll = from;
    while (ZoneStripLayout::mark(config, roll, width).needleX - start.needleX < pixels) {
        roll += 0.01;
    }
    return roll;
}

} // namespace

// At 100 Hz a live value moves a little each frame; drawing the whole card again for each
// move cost the Overview page most of its time.
class MovingMarksTest : public QObject {
    Q_OBJECT

private slots:
    void theZoneStripRepaintsOnlyWhereTheMarksMove() {
        const DeviceConfig sound;
        constexpr int width = 600;
        ZoneStrip strip;
        strip.setSound(sound, 30.0);
        showAt(strip, width);
        test::PaintRecorder recorder(&strip);

        const ZoneStripLayout::Mark start = ZoneStripLayout::mark(sound, 30.0, width);
        strip.setSound(sound, sameZoneRoll(sound, 30.0, 0.5, width));
        QCoreApplication::processEvents();
        QCOMPARE(recorder.paints, 0); // less than a pixel: nothing to draw

        const double along = sameZoneRoll(sound, 30.0, 3, width);
        QCOMPARE(ZoneStripLayout::mark(sound, along, width).zone, start.zone);
        strip.setSound(sound, along);
        QCoreApplication::processEvents();
        QVERIFY(recorder.paints > 0);
        QVERIFY(recorder.painted.boundingRect().width() <= 3 + 2 * 2 + 4);

        recorder.clear();
        strip.setSound(sound, -20.0); // into another zone
        QCoreApplication::processEvents();
        const ZoneStripLayout zones = strip.layout();
        const auto centre = [&zones](int zone) {
            const ZoneStripLayout::Bar& bar = zones.bars[static_cast<std::size_t>(zone)];
            return QPoint(static_cast<int>(bar.x + bar.width / 2), ZoneStrip::overhang + 10);
        };
        QVERIFY(recorder.painted.contains(centre(start.zone)));
        QVERIFY(recorder.painted.contains(centre(*zones.selected)));
        QVERIFY(!recorder.painted.contains(centre(0)));
        QVERIFY(!recorder.painted.contains(centre(static_cast<int>(zones.bars.size()) - 1)));

        // Swept across every zone, in a strip so narrow that marked labels reach over their
        // neighbours, the pieces add up to the whole picture.
        ZoneStrip narrow;
        narrow.setSound(sound, 0.0);
        showAt(narrow, 200);
        for (double roll = -50; roll <= 50; roll += 0.7) {
            narrow.setSound(sound, roll);
            QCoreApplication::processEvents();
        }
        expectDrawnAsAfresh(narrow);
    }

    void theBoardRepaintsOnlyForAChangeThatShows() {
        BoardPose board;
        board.setPose({10, 20, std::nullopt});
        showAt(board, 320);
        test::PaintRecorder recorder(&board);

        board.setPose({10, 20.5, std::nullopt}); // moves no corner by a point
        QCoreApplication::processEvents();
        QCOMPARE(recorder.paints, 0);
        QCOMPARE(board.shownPose().roll, 20.0);

        board.setPose({10, 26, std::nullopt});
        QCoreApplication::processEvents();
        QVERIFY(recorder.paints > 0);
        QCOMPARE(board.shownPose().roll, 26.0);
        // Where the board was and is, not the whole picture.
        QVERIFY(!QRegion(board.rect()).subtracted(recorder.painted).isEmpty());

        for (double roll = -40; roll <= 40; roll += 0.3) {
            board.setPose({10, roll, 0.4});
            QCoreApplication::processEvents();
        }
        expectDrawnAsAfresh(board);
    }

    void theNoteRulerRepaintsOnlyWhereTheDotMoves() {
        NoteRuler ruler;
        NoteRulerValues values{
            .position = 0.5, .sounding = true, .low = 48, .high = 72, .steps = 7};
        ruler.setValues(values);
        showAt(ruler, 400);
        test::PaintRecorder recorder(&ruler);

        values.position = 0.501; // 0.4 pixels
        ruler.setValues(values);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.paints, 0);

        values.position = 0.6; // 40 pixels
        ruler.setValues(values);
        QCoreApplication::processEvents();
        QVERIFY(recorder.paints > 0);
        const QRect painted = recorder.painted.boundingRect();
        QVERIFY(painted.width() <= 40 + NoteRulerLayout::dotDiameter + 4);
        QVERIFY(painted.contains(QPoint(static_cast<int>(0.6 * 400), 8)));

        for (double position = 0; position <= 1; position += 0.013) {
            values.position = position;
            ruler.setValues(values);
            QCoreApplication::processEvents();
        }
        expectDrawnAsAfresh(ruler);

        recorder.clear();
        values.high = 84; // another range: all of it
        ruler.setValues(values);
        QCoreApplication::processEvents();
        QVERIFY(QRegion(ruler.rect()).subtracted(recorder.painted).isEmpty());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MovingMarksTest)
#include "moving_marks_test.moc"
