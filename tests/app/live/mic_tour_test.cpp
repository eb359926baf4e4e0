#include "app/live/mic_test_panel.h"
#include "app/look/toggle_switch.h"
#include "app/look/veltoria_stage.h"
#include "tests/app/support/mic_test_rig.h"
#include "tests/app/support/screenshots.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <numbers>

namespace veltoria {

using test::FakeVeltoInstrument;
using test::PcmFrameBytes;

namespace {

/// The microphone panel on the stage over the fake instrument, brought to one state for a
/// picture.
struct Tour {
    static constexpr QSize size{560, 330};

    /// Starts the model (connected or not) and shows the panel on a page of the stage.
    void open(bool connected) {
        if (connected) {
            mic.rig.startConnected();
        } else {
            mic.rig.start();
        }
        page = std::make_unique<QWidget>();
        veltoriaStage(page.get());
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(16, 16, 16, 16);
        panel = new MicTestPanel(mic.rig.model->mic(), mic.rig.model->link());
        layout->addWidget(panel);
        layout->addStretch(1);
        page->resize(size);
        page->show();
        test::settle();
    }

    void switchOn() {
        panel->captureSwitch()->click();
        test::settle();
    }

    /// A spoken phrase as the board would send it: 240 blocks whose loudness rises and falls.
    void speak() {
        std::vector<PcmFrameBytes> frames;
        for (int i = 0; i < 240; ++i) {
            const double envelope = 0.5 + 0.5 * std::sin(i * 2 * std::numbers::pi / 80.0);
            PcmFrameBytes frame;
            frame.seq = static_cast<std::uint32_t>(i);
            for (int n = 0; n < 64; ++n) {
                frame.samples.push_back(static_cast<std::int16_t>(
                    9000 * envelope * std::sin(n * 2 * std::numbers::pi / 16.0)));
            }
            frame.flags = i == 100 ? PcmStream::flagDropped : 0;
            frames.push_back(std::move(frame));
        }
        mic.stream(frames);
    }

    test::MicTestRig mic;
    std::unique_ptr<QWidget> page;
    MicTestPanel* panel = nullptr; // owned by the page
};

struct Stop {
    const char* name;
    void (*reach)(Tour&);
};

const Stop stops[] = {
    {"mic-not-offered", [](Tour& t) { t.open(false); }},
    {"mic-off", [](Tour& t) { t.open(true); }},
    {"mic-no-data",
     [](Tour& t) {
         t.open(true);
         t.switchOn();
         t.mic.rig.run(2.1);
     }},
    {"mic-no-port",
     [](Tour& t) {
         t.open(true);
         t.mic.rig.usb.portList.clear();
         t.switchOn();
     }},
    {"mic-streaming",
     [](Tour& t) {
         t.open(true);
         t.switchOn();
         t.panel->playthroughSwitch()->click();
         t.speak();
     }},
};

} // namespace

class MicTourTest : public QObject {
    Q_OBJECT

private slots:
    /// Renders every stop; with VELTORIA_SCREENSHOT_DIR naming a folder, saves one PNG each.
    void everyStateRenders() {
        const test::Screenshots screenshots;
        QVERIFY(screenshots.prepare());
        int number = 0;
        for (const Stop& stop : stops) {
            ++number;
            Tour tour;
            stop.reach(tour);
            QVERIFY2(QTest::qWaitForWindowExposed(tour.page.get()), stop.name);
            QCoreApplication::processEvents(); // pending layout and repaints

            const QPixmap picture = tour.page->grab();
            QVERIFY2(!picture.isNull(), stop.name);
            if (screenshots.wanted()) {
                const QString file = screenshots.path(number, stop.name);
                QVERIFY2(picture.save(file), qPrintable(file));
            }
        }
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::MicTourTest)
#include "mic_tour_test.moc"
