/*
 * Tests for the now-playing card and the smaller sound widgets it uses. The card tests check that
 * it follows session readiness, names the current sound and mode, sends its buttons to app tabs
 * and instrument actions, and puts its buttons on a second row when the card is narrow. The widget
 * tests check RoutingList's empty text, ZoneStrip's accessible name, PresetCard's click handling,
 * minimum widths and summary cutting. Each card test builds a SoundRig, starts it connected or
 * unconnected, then drives widgets and advances the rig's clock with run() or settle() before
 * checking.
 */
#include "app/look/elided_label.h"
#include "app/look/icon_label.h"
#include "app/look/zone_strip.h"
#include "app/sound/now_playing_card.h"
#include "app/sound/preset_card.h"
#include "app/sound/routing_list.h"
#include "tests/app/sound/sound_rig.h"

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace veltoria {

using test::SoundRig;
using test::stockSound;
using test::withValues;
using EditTarget = SoundEditing::EditTarget;

namespace {

// The card inside a page, as Home holds it: the card hides itself while the session is not
// ready, so the page decides whether it is on screen.
struct Home {
    // The page is shown, so the card's own show/hide decides what isVisible() reports.
    QWidget page;
    NowPlayingCard* card;

    // The card is created without a parent; adding it to the page's layout reparents it, so the
    // page deletes it and the raw pointer needs no cleanup.
    explicit Home(AppModel& model) : card(new NowPlayingCard(model)) {
        (new QVBoxLayout(&page))->addWidget(card);
        page.show();
    }
};

} // namespace

class NowPlayingCardTest : public QObject {
    Q_OBJECT

private slots:
    // With autoConnect off and MIDI plugged in, the rig starts with an instrument detected but no
    // session, so the card must start hidden. It appears only after connectToDetected and half a
    // second of rig time, and hides again once the disconnect has settled.
    void itIsShownOnlyWhileTheSessionIsReady() {
        SoundRig s;
        s.rig.settings.setBool("autoConnect", false);
        s.rig.plugInMIDI();
        s.rig.start();
        Home home(s.model());
        QVERIFY(!home.card->isVisible());
        s.link().connectToDetected();
        s.rig.run(0.5);
        QVERIFY(home.card->isVisible());
        s.link().disconnectConfig();
        test::settle();
        QVERIFY(!home.card->isVisible());
    }

    // A connected rig starts on the touch strip sound. Choosing the stock tilt melody must change
    // the name, the mode label and the routing, which should have three lines. A default config
    // with velocityMin set to 99 matches no stock sound, so the name falls back to "Custom".
    void itNamesTheSoundTheInstrumentPlays() {
        SoundRig s;
        s.rig.startConnected();
        Home home(s.model());
        QCOMPARE(home.card->presetName()->text(), QStringLiteral("Touch strip"));
        QCOMPARE(home.card->modeLabel()->text(), QStringLiteral("Touch strip"));

        s.sound().choose(stockSound("tilt-melody").config, EditTarget::current());
        // Rig time lets the choice reach the model before the labels are read.
        s.rig.run(0.3);
        QCOMPARE(home.card->presetName()->text(), QStringLiteral("Tilt melody"));
        QCOMPARE(home.card->modeLabel()->text(), QStringLiteral("Tilt + strike"));
        QCOMPARE(home.card->routing()->lines().size(), std::size_t(3));

        s.sound().choose(withValues(DeviceConfig(), {{VeltoParam::velocityMin, 99}}),
                         EditTarget::current());
        s.rig.run(0.3);
        QCOMPARE(home.card->presetName()->text(), QStringLiteral("Custom"));
    }

    // With one config page, the card must report the touch strip mode and its instructions, even
    // though the draft holds another mode value.
    void firmwareWithoutConfigPagesAlwaysPlaysTheTouchStrip() {
        SoundRig s(test::firmwareWithPages(1));
        s.rig.startConnected();
        s.sound().setDraft(withValues(DeviceConfig(), {{VeltoParam::mode, 3}}));
        Home home(s.model());
        QCOMPARE(home.card->modeLabel()->text(), QStringLiteral("Touch strip"));
        QCOMPARE(home.card->howItPlays()->text(),
                 QStringLiteral("Slide a finger along the strip to play notes; press harder for "
                                "more pressure."));
    }

    // Edit is clicked twice, yet the settings path must hold only the mapping page, so a repeated
    // click must not stack pages. Panic and recalibrate must each send exactly one action once rig
    // time has passed.
    void itsButtonsLeadToTheSoundAndRunActions() {
        SoundRig s;
        s.rig.startConnected();
        Home home(s.model());
        home.card->editButton()->click();
        home.card->editButton()->click();
        QCOMPARE(s.model().tab(), AppTab::settings);
        QCOMPARE(s.model().settingsPath(), std::vector<SettingsPage>{SettingsPage::mapping});
        home.card->changeButton()->click();
        QCOMPARE(s.model().tab(), AppTab::presets);

        home.card->panicButton()->click();
        s.rig.run(0.2);
        QCOMPARE(s.rig.actionsSent(VeltoAction::panic), 1);
        home.card->recalibrateButton()->click();
        s.rig.run(0.2);
        QCOMPARE(s.rig.actionsSent(VeltoAction::recalibrateGyro), 1);
    }

    // The four buttons stood in one row however narrow the card: the card was at least that
    // wide, and a narrow window cut off its end.
    void itsButtonsGoUnderEachOtherWhenTheirRowDoesNotFit() {
        SoundRig s;
        s.rig.startConnected();
        Home home(s.model());
        NowPlayingCard* card = home.card;
        const std::vector<QPushButton*> buttons{card->changeButton(), card->editButton(),
                                                card->panicButton(), card->recalibrateButton()};
        const auto rect = [card](const QWidget* button) {
            return QRect(button->mapTo(card, QPoint()), button->size());
        };
        const auto inside = [&] {
            return std::all_of(buttons.begin(), buttons.end(), [&](const QWidget* button) {
                return card->contentsRect().contains(rect(button));
            });
        };
        // Sum of the buttons' preferred widths: the least width one row could take, leaving out
        // spacing and margins.
        int row = 0;
        for (const QWidget* button : buttons) {
            row += button->sizeHint().width();
        }

        // Wide: one row, the sound's buttons first, the instrument's actions at the card's end.
        home.page.resize(3 * row, 600);
        // settle() lets the layout act on the resize before any geometry is measured.
        test::settle();
        QVERIFY(inside());
        // Equal vertical centres mean panic shares the row with change.
        QCOMPARE(rect(card->panicButton()).center().y(), rect(card->changeButton()).center().y());
        // The last action's right edge past three quarters of the card's width shows that the
        // actions are pushed to the far end.
        QVERIFY(rect(card->recalibrateButton()).right() > card->width() * 3 / 4);

        // As narrow as the page goes, which is narrower than the row: the actions go under.
        home.page.resize(1, 600);
        test::settle();
        // A resize to 1 pixel is clamped by the minimum size, but the card must still end up
        // narrower than the single row, so wrapping is required.
        QVERIFY(card->width() < row);
        QVERIFY(inside());
        QVERIFY(rect(card->panicButton()).top() > rect(card->changeButton()).bottom());
        // The two actions move down together and stay side by side on their own row.
        QCOMPARE(rect(card->recalibrateButton()).center().y(),
                 rect(card->panicButton()).center().y());
    }

    // The rig is started but not connected, so the panic action is refused, and the session
    // revision must stay as it was.
    void aRefusedActionLeavesTheRevision() {
        SoundRig s;
        s.rig.start();
        NowPlayingCard card(s.model());
        const int revision = s.link().sessionRevision();
        card.panicButton()->click();
        QCOMPARE(s.link().sessionRevision(), revision);
    }

    // With no lines the list shows only its placeholder. With one line it shows the line's two
    // texts, but the symbol string is not among the visible texts.
    void anEmptyRoutingListSaysSo() {
        RoutingList list;
        QCOMPARE(test::visibleTexts(list), QStringList{"Nothing is mapped."});
        list.setLines({{"Roll", "arrow.left.and.right", "CC74 brightness"}});
        QCOMPARE(test::visibleTexts(list), (QStringList{"CC74 brightness", "Roll"}));
    }

    // The width is fixed first so that zones and needle are laid out. The second setSound call,
    // with its extra arguments, adds the selected note to the accessible name and must leave a
    // needle position set.
    void theZoneStripNamesItsZones() {
        ZoneStrip strip;
        strip.resize(250, strip.sizeHint().height());
        const DeviceConfig tiltStrike = withValues(DeviceConfig(), {{VeltoParam::mode, 3}});
        strip.setSound(tiltStrike);
        QCOMPARE(strip.accessibleName(), QStringLiteral("25 note zones"));
        strip.setSound(tiltStrike, 0.0, 1);
        QCOMPARE(strip.accessibleName(), QStringLiteral("25 note zones, selected C5"));
        QVERIFY(strip.layout().needleX);
    }

    // The edit button must raise only editRequested, and a click on the card body at (40, 40) only
    // clicked. An inactive card with no badge hides its checkmark and badge and offers "Use this
    // sound".
    void aPresetCardRunsOnlyTheActionOfTheButtonPressed() {
        PresetCard card;
        card.resize(300, 140);
        card.setFace({.name = "Theremin",
                      .symbol = "waveform",
                      .summary = "Tilt forward to sound.",
                      .note = std::nullopt,
                      .badge = std::nullopt,
                      .isActive = false});
        card.show();
        QSignalSpy chosen(&card, &PresetCard::clicked);
        QSignalSpy edited(&card, &PresetCard::editRequested);
        QTest::mouseClick(card.editButton(), Qt::LeftButton);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(edited.count(), 1);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(edited.count(), 1);
        QVERIFY(!card.checkmark()->isVisible());
        QVERIFY(!card.badgeLabel()->isVisible());
        QCOMPARE(card.accessibleDescription(), QStringLiteral("Use this sound"));
        QVERIFY(card.cutTextTip().isEmpty()); // nothing is cut, so there is no tip
    }

    // Widths scale with the point size from 230 at 13 pt. For example, 14 pt gives 230 × 14 / 13 ≈
    // 247.7, shown as 248, and 26 pt gives exactly 460. Sizes below 13 pt must not go under 230,
    // so 9 pt also gives 230.
    void cardsWidenWithALargerText_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("width");
        QTest::newRow("a small desktop text keeps the least width") << 9.0 << 230;
        QTest::newRow("the text the cards are drawn for") << 13.0 << 230;
        QTest::newRow("a larger text") << 14.0 << 248;
        QTest::newRow("twice the size") << 26.0 << 460;
    }
    void cardsWidenWithALargerText() {
        QFETCH(double, points);
        QFETCH(int, width);
        QFont body;
        body.setPointSizeF(points);
        QCOMPARE(PresetCard::minimumWidthFor(body), width);
    }

    // At minimum width, 40 repetitions of the three words cannot fit. The summary must stop at
    // summaryLines lines, with an ellipsis (U+2026) ending the last one, and the tip must carry
    // the name, a newline and the whole summary. Being active, the card shows its checkmark and
    // "Current sound".
    void aLongSummaryIsCutAtTheFourthLine() {
        PresetCard card;
        card.resize(PresetCard::minimumWidth, 200);
        const QString words = QString("tilt roll strike ").repeated(40);
        card.setFace({.name = "Long",
                      .symbol = "wind",
                      .summary = words,
                      .note = std::nullopt,
                      .badge = QStringLiteral("Edited"),
                      .isActive = true});
        card.show();
        const QStringList lines = card.shownSummary().split('\n');
        QCOMPARE(lines.size(), PresetCard::summaryLines);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(card.cutTextTip(), QStringLiteral("Long\n") + words);
        QVERIFY(card.height() >= PresetCard::minimumHeight);
        QVERIFY(card.checkmark()->isVisible());
        QCOMPARE(card.accessibleDescription(), QStringLiteral("Current sound"));
    }
};

} // namespace veltoria

// QTEST_MAIN provides main(), and the .moc include is needed because a Q_OBJECT class is defined
// in this .cpp.
QTEST_MAIN(veltoria::NowPlayingCardTest)
#include "now_playing_card_test.moc"
