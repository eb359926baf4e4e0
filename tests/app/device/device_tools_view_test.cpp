/*
 * Tests the Device view built over the model's link. Its four action buttons must be enabled only
 * while the session is ready. A click must send one action and raise the session revision by one.
 * The activity list should show the newest entries first, capped at the view's line count, with
 * error lines red. Restoring defaults first asks for confirmation in a single window-modal box.
 * Tests drive simulated time with the rig and call test::settle after each click so the view
 * catches up before checks.
 */
#include "app/device/device_tools_view.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "tests/app/support/settings_view_rig.h"
#include "tests/support/velto_frames.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>

namespace veltoria {

using Kind = ConfigSession::Phase::Kind;
using MessageType = VeltoProtocol::MessageType;
using test::AppModelRig;
using test::textColor;

namespace {

// The four actions in the order of the expected button titles in the first test.
constexpr std::array<VeltoAction, 4> offered = {VeltoAction::panic, VeltoAction::recalibrateGyro,
                                                VeltoAction::ledSelfTest,
                                                VeltoAction::restoreDefaults};

/// The activity lines on show, top to bottom.
QList<QLabel*> activity(const DeviceToolsView& view) {
    // Only lines visible to the view count, so lines the view hides are left out and the list
    // holds the entries on show.
    QList<QLabel*> shown;
    for (QLabel* line : view.findChildren<QLabel*>(QStringLiteral("activityLine"))) {
        if (line->isVisibleTo(&view)) {
            shown << line;
        }
    }
    return shown;
}

// Returns the box's first button with the given role, or nullptr when none has it or that button
// is not a QPushButton.
QPushButton* button(QMessageBox* box, QMessageBox::ButtonRole role) {
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == role) {
            return qobject_cast<QPushButton*>(b);
        }
    }
    return nullptr;
}

} // namespace

class DeviceToolsViewTest : public QObject {
    Q_OBJECT

private slots:
    void offersTheFourActionsOnlyWhileReady() {
        AppModelRig rig;
        rig.plugInMIDI();
        // Delaying the hello reply by half a second holds the session in handshaking so the
        // disabled buttons can be checked.
        rig.device.delayNextReply(0.5, MessageType::hello);
        rig.start();
        rig.step();
        QCOMPARE(rig.phase(), Kind::handshaking);
        DeviceToolsView view(rig.model->link());
        view.show();
        QCOMPARE(view.windowTitle(), QStringLiteral("Device"));
        const QStringList titles = {"MIDI panic", "Recalibrate gyro", "LED self-test",
                                    "Restore firmware defaults"};
        for (std::size_t i = 0; i < offered.size(); ++i) {
            QPushButton* b = view.actionButton(offered[i]);
            QVERIFY(b);
            QCOMPARE(b->text(), titles[int(i)]);
            QVERIFY(!b->isEnabled());
        }
        QCOMPARE(view.actionButton(VeltoAction::recalibrateGyro)->toolTip(),
                 QStringLiteral("Keep Veltoria still for about one second."));

        // One simulated second passes the delayed reply, so the session reaches ready and every
        // button enables.
        rig.run(1.0);
        QCOMPARE(rig.phase(), Kind::ready);
        for (VeltoAction action : offered) {
            QVERIFY(view.actionButton(action)->isEnabled());
        }
        // Dropping the session disables the buttons again.
        rig.model->link().disconnectConfig();
        test::settle();
        QVERIFY(!view.actionButton(VeltoAction::panic)->isEnabled());
    }

    void anActionIsSentOnceAndRaisesTheRevision() {
        AppModelRig rig;
        rig.startConnected();
        DeviceToolsView view(rig.model->link());
        view.show();
        // Each click must raise the revision by exactly one; after 0.2 s the rig has seen exactly
        // one action sent.
        const int revision = rig.model->link().sessionRevision();
        view.actionButton(VeltoAction::ledSelfTest)->click();
        test::settle();
        QCOMPARE(rig.model->link().sessionRevision(), revision + 1);
        rig.run(0.2);
        QCOMPARE(rig.actionsSent(VeltoAction::ledSelfTest), 1);
        // The reply shows up in the activity list.
        const QList<QLabel*> lines = activity(view);
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QLabel* line) {
            return line->text().startsWith(QStringLiteral("LED self-test: acknowledged"));
        }));
    }

    void listsTheNewestTwentyLogLinesNewestFirst() {
        AppModelRig rig;
        // Automatic connection is off and nothing is plugged in, so the log starts empty and the
        // "No requests yet." note shows.
        rig.settings.setBool("autoConnect", false);
        rig.start();
        DeviceToolsView view(rig.model->link());
        view.show();
        QVERIFY(activity(view).isEmpty());
        auto* none = view.findChild<QLabel*>(QStringLiteral("noRequests"));
        QVERIFY(none->isVisibleTo(&view));
        QCOMPARE(none->text(), QStringLiteral("No requests yet."));

        // Replies nobody waits for are logged with their ids: entries 1 to 25.
        for (std::uint8_t id = 1; id <= 25; ++id) {
            // The frames go straight into the session at the link's current uptime, with no
            // request waiting for them.
            rig.model->link().session().receive(
                test::veltoFrame(MessageType::actionAck, id, {rawValue(VeltoAction::panic)}),
                rig.model->link().uptime());
        }
        // The test raises the revision by hand so the view takes in the entries fed straight into
        // the session.
        rig.model->link().raiseSessionRevision();
        test::settle();
        QVERIFY(!none->isVisibleTo(&view));
        const QList<QLabel*> lines = activity(view);
        QCOMPARE(lines.size(), DeviceToolsView::activityLines);
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i]->text(),
                     QStringLiteral("ignored stale or unsolicited reply (id %1)").arg(25 - i));
            // Each line must be plain text in the monospaced caption font, so reply text is never
            // read as markup.
            QCOMPARE(lines[i]->textFormat(), Qt::PlainText);
            QCOMPARE(lines[i]->font(), Typography::monospaced(TextStyle::caption));
        }
    }

    void errorLinesAreRed() {
        AppModelRig rig;
        rig.startConnected();
        DeviceToolsView view(rig.model->link());
        view.show();
        // A connected session has already logged at least one line, whose color is taken as the
        // normal one.
        const QColor normal = textColor(activity(view).first());
        QVERIFY(normal != Color::red());
        // With the device silent, 1.2 s passes the action's 1000 ms wait and the timeout line
        // lands on top in red.
        rig.device.setSilent(true);
        view.actionButton(VeltoAction::panic)->click();
        rig.run(1.2);
        const QList<QLabel*> lines = activity(view);
        QCOMPARE(lines[0]->text(), QStringLiteral("MIDI panic: no reply within 1000 ms"));
        QCOMPARE(textColor(lines[0]), Color::red());
        // Lines move down as the log grows; a line that now shows a normal entry loses the red.
        rig.device.setSilent(false);
        // A successful panic puts a normal entry on top; the red must follow the error down to the
        // second line.
        view.actionButton(VeltoAction::panic)->click();
        rig.run(0.2);
        QCOMPARE(textColor(activity(view)[0]), normal);
        QCOMPARE(textColor(activity(view)[1]), Color::red());
    }

    // Checks the question's modality and texts, and that rejecting it closes it, leaves the
    // revision alone and sends no action.
    void cancellingTheRestoreSendsNothing() {
        AppModelRig rig;
        rig.startConnected();
        DeviceToolsView view(rig.model->link());
        view.show();
        QVERIFY(!view.confirmRestore());
        view.actionButton(VeltoAction::restoreDefaults)->click();
        test::settle();
        QVERIFY(view.confirmRestore());
        QMessageBox* box = view.restoreConfirmation();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("Restore firmware defaults on Veltoria?"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Replaces the current sound on the instrument. Your saved presets "
                                "are not affected."));
        QCOMPARE(button(box, QMessageBox::DestructiveRole)->text(),
                 QStringLiteral("Restore defaults"));

        const int revision = rig.model->link().sessionRevision();
        // The reject-role button cancels, so nothing is queued.
        button(box, QMessageBox::RejectRole)->click();
        test::settle();
        QVERIFY(!view.confirmRestore());
        QVERIFY(!view.restoreConfirmation());
        QCOMPARE(rig.model->link().sessionRevision(), revision);
        rig.run(0.2);
        QCOMPARE(rig.actionsSent(VeltoAction::restoreDefaults), 0);
    }

    // A second click while the box is up must reuse it; confirming then raises the revision once
    // and sends one restore.
    void confirmingTheRestoreQueuesExactlyOneAction() {
        AppModelRig rig;
        rig.startConnected();
        DeviceToolsView view(rig.model->link());
        view.show();
        view.actionButton(VeltoAction::restoreDefaults)->click();
        test::settle();
        // Asking again while the question is up opens no second one.
        QMessageBox* box = view.restoreConfirmation();
        view.actionButton(VeltoAction::restoreDefaults)->click();
        test::settle();
        QCOMPARE(view.restoreConfirmation(), box);
        QCOMPARE(view.findChildren<QMessageBox*>().size(), 1);
        QCOMPARE(rig.actionsSent(VeltoAction::restoreDefaults), 0);

        const int revision = rig.model->link().sessionRevision();
        // The destructive-role button confirms; it closes the question and queues the single
        // action.
        button(box, QMessageBox::DestructiveRole)->click();
        test::settle();
        QCOMPARE(rig.model->link().sessionRevision(), revision + 1);
        QVERIFY(!view.confirmRestore());
        rig.run(0.5);
        QCOMPARE(rig.actionsSent(VeltoAction::restoreDefaults), 1);
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::DeviceToolsViewTest)
#include "device_tools_view_test.moc"
