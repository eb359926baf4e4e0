#include "app/live/board_pose.h"
#include "app/live/bubble_level.h"
#include "app/live/motion_meter.h"
#include "app/live/motion_overview.h"
#include "app/live/playing_now.h"
#include "app/live/strike_compass.h"
#include "app/live/symbol_tick_label.h"
#include "app/live/tick_label.h"
#include "app/look/card_grid.h"
#include "app/look/column_page.h"
#include "app/look/zone_strip.h"
#include "tests/app/support/view_support.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace veltoria {

using test::AppModelRig;
using test::FakeVeltoInstrument;
using P = VeltoParam;
using Body = PlayingNowContent::Body;
using MarkerState = StrikeCompassLayout::MarkerState;

namespace {

/// The Overview page on screen over the rig's model.
struct OverviewRig {
    /// Builds and shows the page as the Sensors tab does; the model must be started.
    void open() {
        rig.model->link().setSensorsVisible(true); // the stream and the views' clock run
        page = std::make_unique<MotionOverview>(rig.model->link(), rig.model->sound());
        page->resize(700, 1200);
        page->show();
        test::settle();
    }

    /// The instrument holds the board at `pitch` and `roll` degrees from the next frame on.
    void hold(double pitch, double roll, std::array<int, 3> gyroDdps = {0, 0, 0}) {
        FakeVeltoInstrument::Sensors sensors;
        sensors.pitchCdeg = static_cast<int>(pitch * 100);
        sensors.rollCdeg = static_cast<int>(roll * 100);
        sensors.gyroDdps = gyroDdps;
        rig.device.setSensors(sensors);
    }

    /// Makes `config` the current sound; a ready session sends it to the instrument.
    void choose(std::initializer_list<std::pair<VeltoParam, int>> values) {
        DeviceConfig config;
        for (const auto& [param, value] : values) {
            config.set(param, value);
        }
        rig.model->sound().choose(config, SoundEditing::EditTarget::current());
        rig.run(0.2);
    }

    template <class T = QWidget> T* child(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    QString tickText(const char* name) const {
        if (const auto* label = child<SymbolTickLabel>(name)) {
            return label->text();
        }
        return child<TickLabel>(name)->text();
    }
    /// The texts the three motion cards show instead of their pictures.
    QStringList missingTexts() const {
        QStringList texts = test::visibleTexts(*page);
        for (const QString& text : test::visibleTexts(*page->playingNow())) {
            texts.removeOne(text);
        }
        return texts.filter(QRegularExpression(
            QStringLiteral("^(No sensor data yet\\.|Motion sensor not ready\\.)$")));
    }
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(page.get()); }
    const StrikeCompassLayout::Marker& marker(StrikeDirection d) const {
        return page->strikeCompass()->layout().markers[static_cast<std::size_t>(rawValue(d))];
    }

    AppModelRig rig;
    std::unique_ptr<MotionOverview> page;
};

/// Counts the requests to lay a widget's content out again.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return false;
    }
};

} // namespace

class MotionOverviewTest : public QObject {
    Q_OBJECT

private slots:
    void motionCardsSayWhyThereIsNoPicture_data() {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("touchBody"); // what the touch mode's card shows meanwhile
        QTest::newRow("no frame yet")
            << false << 0x0B << "No sensor data yet." << int(Body::noData);
        QTest::newRow("motion not valid")
            << true << 0x02 << "Motion sensor not ready." << int(Body::ruler);
    }
    void motionCardsSayWhyThereIsNoPicture() {
        QFETCH(bool, stream);
        QFETCH(int, flags);
        QFETCH(QString, text);
        QFETCH(int, touchBody);
        OverviewRig o;
        FakeVeltoInstrument::Sensors sensors;
        sensors.flags = static_cast<std::uint8_t>(flags);
        o.rig.device.setSensors(sensors);
        o.rig.startConnected();
        o.open();
        if (!stream) {
            o.rig.model->link().setSensorsLive(false);
        }
        o.rig.run(0.5);
        QCOMPARE(o.missingTexts(), QStringList({text, text, text}));
        QVERIFY(!o.shown(o.page->boardPose()));
        QVERIFY(!o.shown(o.page->bubbleLevel()));
        QVERIFY(!o.shown(o.page->turningMeter()));
        QCOMPARE(int(o.page->playingNow()->content().body), touchBody);
        QVERIFY(o.shown(o.page->strikeCompass()));
    }

    void picturesAndTextsFollowTheNewestFrame() {
        OverviewRig o;
        o.rig.startConnected();
        o.open();
        o.hold(25, -15, {3600, 0, 0});
        o.rig.run(0.3);
        QVERIFY(o.missingTexts().isEmpty());
        QCOMPARE(o.page->boardPose()->pose().pitch, 25.0);
        QCOMPARE(o.page->boardPose()->pose().roll, -15.0);
        QCOMPARE(o.tickText("tilt"), QStringLiteral("Tilt +25\u00B0"));
        QCOMPARE(o.tickText("roll"), QStringLiteral("Roll -15\u00B0"));
        QCOMPARE(o.tickText("poseSentence"),
                 QStringLiteral("Tilted forward, rolled left. No heading: the board has no "
                                "compass."));
        QCOMPARE(o.page->turningMeter()->text(), QStringLiteral("360 \u00B0/s"));
        QVERIFY(o.page->turningMeter()->bar()->layout().full);
        QCOMPARE(o.page->shakeMeter()->text(), QStringLiteral("0.00 g"));
        QCOMPARE(o.tickText("stillness"), QStringLiteral("Moving"));

        o.hold(-12, 0);
        o.rig.run(0.2);
        QCOMPARE(o.tickText("tilt"), QStringLiteral("Tilt -12\u00B0"));
        QCOMPARE(o.tickText("poseSentence"),
                 QStringLiteral("Tilted back. No heading: the board has no compass."));
        QCOMPARE(o.tickText("stillness"), QStringLiteral("Still"));
    }

    void predictionsFollowTheDraftUntilTheInstrumentConfirmsASound() {
        OverviewRig o;
        o.rig.settings.setBool("autoConnect", false);
        o.rig.plugInMIDI();
        o.rig.start();
        o.open();
        o.rig.run(0.2);
        QVERIFY(!o.rig.model->link().session().acknowledged());
        o.rig.sendFrames(3);
        DeviceConfig draft;
        draft.set(P::mode, 1);
        draft.set(P::gateDeg, 15);
        o.rig.model->sound().setDraft(draft);
        o.rig.step();
        QVERIFY(o.shown(o.page->bubbleLevel()));
        QCOMPARE(o.page->bubbleLevel()->marks().gate, std::optional<double>(15));
        QCOMPARE(o.page->playingNow()->content().header.text, std::string("Tilt notes"));

        // The user edits the gate: the band follows.
        draft.set(P::gateDeg, 30);
        o.rig.model->sound().setDraft(draft);
        o.rig.step();
        QCOMPARE(o.page->bubbleLevel()->marks().gate, std::optional<double>(30));

        // Once the instrument has confirmed its sound, an edit it has not taken changes nothing.
        o.rig.model->link().connectToDetected();
        o.rig.run(0.5);
        QVERIFY(o.rig.model->link().session().acknowledged());
        draft.set(P::mode, 3);
        o.rig.model->sound().setDraft(draft);
        o.rig.run(0.2);
        QCOMPARE(o.page->playingNow()->content().mode,
                 SensorModes::ofValue((*o.rig.model->link().session().acknowledged())[P::mode]));
        QVERIFY(o.page->playingNow()->content().mode != SensorMode::tiltStrike);
    }

    void compassLightsTheLastStrikeForOneAndAHalfSeconds() {
        OverviewRig o;
        o.rig.startConnected();
        o.open();
        o.choose({{P::percussionEnabled, 1}, {P::strikeDirections, 2}});
        QCOMPARE(o.page->strikeCompass()->layout().centreLabel, std::string("\u2013"));
        QCOMPARE(o.marker(StrikeDirection::up).label, std::string("Up C\u266F3"));
        const QLabel* sentence = o.child<QLabel>("strikeSentence");
        QCOMPARE(sentence->text().left(20), QStringLiteral("The arrow shows the "));
        // The sentence arrives after the card was built empty: it must still take the card's
        // width and all the lines it wraps to.
        test::settle();
        QCOMPARE(sentence->width(), o.page->strikeCompass()->width());
        QVERIFY(sentence->height() >= sentence->heightForWidth(sentence->width()));

        o.rig.play({0x99, 49, 100}); // the up strike's drum on the percussion channel
        o.rig.step();
        QCOMPARE(o.marker(StrikeDirection::up).state, MarkerState::lit);
        QCOMPARE(o.marker(StrikeDirection::down).state, MarkerState::active);
        QCOMPARE(o.marker(StrikeDirection::left).state, MarkerState::inactive);
        QCOMPARE(o.page->strikeCompass()->layout().centreLabel, std::string("C\u266F3"));

        o.rig.run(1.5);
        QCOMPARE(o.marker(StrikeDirection::up).state, MarkerState::active);
        QCOMPARE(o.page->strikeCompass()->layout().centreLabel, std::string("C\u266F3"));
    }

    void aTickThatOnlyChangesValuesLaysNothingOut() {
        OverviewRig o;
        o.rig.startConnected();
        o.choose({{P::mode, 1}, {P::gateDeg, 15}});
        o.open();
        // Tilted back, rolled right and moving throughout, so the sentences keep their words
        // while the angles, meters and the ruler's "now" change with every tick.
        const auto sweep = [&] {
            for (int i = 0; i < 30; ++i) {
                o.hold(-30 + (i % 10) * 2, 12 + i, {100 + i * 100, 0, 0});
                o.rig.step();
            }
        };
        sweep(); // the widest texts have been seen
        LayoutRequests requests(o.page.get());
        sweep();
        QCOMPARE(o.child<TickLabel>("status")->text(),
                 QStringLiteral("Tilt forward to 15\u00B0 to play (now -12\u00B0)."));
        QCOMPARE(requests.count, 0);
    }

    // At a 14 pt font the octave and the note beside it used to widen "What it plays", and
    // with it the page, past the column.
    void theTiltStrikeCardKeepsThePageInItsColumnAtALargerFont() {
        const QFont saved = QApplication::font();
        QFont font = saved;
        font.setPointSizeF(14);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
        OverviewRig o;
        o.rig.startConnected();
        o.choose({{P::mode, 3}, {P::strikeDirections, 6}});
        o.open();
        // Tilted forward, then back: the widest octave texts have been seen.
        for (const double pitch : {25.0, -25.0}) {
            o.hold(pitch, 16);
            o.rig.run(0.2);
            test::settle();
        }
        QCOMPARE(o.page->playingNow()->content().body, Body::tiltStrike);
        const int column = ColumnPage::maxColumnWidth;
        QVERIFY2(o.page->minimumSizeHint().width() <= column,
                 qPrintable(QString::number(o.page->minimumSizeHint().width())));
        o.page->resize(column, 1400);
        test::settle();
        QCOMPARE(o.page->width(), column);
        QCOMPARE(o.page->grid()->columns(), 2);
        for (QWidget* part : std::initializer_list<QWidget*>{
                 o.page->playingNow()->zoneStrip(), o.child("octave"), o.child("strikeNote")}) {
            const QRect within(part->mapTo(o.page.get(), QPoint()), part->size());
            QVERIFY2(o.page->rect().contains(within), qPrintable(part->objectName()));
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MotionOverviewTest)
#include "motion_overview_test.moc"
