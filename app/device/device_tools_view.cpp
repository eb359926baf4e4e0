/*
 * Builds the Device settings page: a status row, a section of action buttons and an activity list
 * of the session's newest log lines. All of it is kept current by a refresh gate that follows the
 * link. Buttons are created once in buildActions and remembered with their action, so actionButton
 * can find them. The activity list is a fixed pool of labels created in buildActivity and refilled
 * in place by refreshActivity. Every action but restoring defaults goes straight to link.perform.
 * Restore goes through askToRestore, which keeps at most one window-modal confirmation open and
 * performs the action only if its restore button was clicked.
 */
#include "app/device/device_tools_view.h"

#include "app/device/status_row.h"
#include "app/look/alert_box.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// The title serves as both the alert's title and its main text; the message becomes the
// informative text.
const QString kRestoreTitle = QStringLiteral("Restore firmware defaults on Veltoria?");
const QString kRestoreMessage = QStringLiteral(
    "Replaces the current sound on the instrument. Your saved presets are not affected.");

} // namespace

DeviceToolsView::DeviceToolsView(DeviceLink& link, QWidget* parent)
    : GroupedForm(parent), link_(link) {
    setWindowTitle(QStringLiteral("Device"));
    addSection()->addWidget(new StatusRow(link_));
    buildActions();
    buildActivity();
    // Only link changes are followed; the status row follows the link by itself.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

// Linear search over the four pairs built in buildActions; any other action gives null.
QPushButton* DeviceToolsView::actionButton(VeltoAction action) const {
    for (const auto& [offered, button] : buttons_) {
        if (offered == action) {
            return button;
        }
    }
    return nullptr;
}

void DeviceToolsView::buildActions() {
    actions_ = addSection(QStringLiteral("Actions"));
    actions_->setObjectName(QStringLiteral("actions"));
    // The order of this list is the order of the buttons in the section.
    for (VeltoAction action : {VeltoAction::panic, VeltoAction::recalibrateGyro,
                               VeltoAction::ledSelfTest, VeltoAction::restoreDefaults}) {
        auto* button = new SecondaryButton(QString::fromUtf8(title(action)));
        buttons_.emplace_back(action, button);
        actions_->addWidget(button);
        if (action == VeltoAction::restoreDefaults) {
            // Destructive: drawn in red, and it only asks first.
            button->setDestructive(true);
            connect(button, &QPushButton::clicked, this, &DeviceToolsView::askToRestore);
            // Skips the direct perform connection below, so clicking restore only ever opens the
            // question.
            continue;
        }
        connect(button, &QPushButton::clicked, this, [this, action] { link_.perform(action); });
    }
    // The lookup cannot miss here, because recalibrateGyro is in the list above.
    actionButton(VeltoAction::recalibrateGyro)
        ->setToolTip(QStringLiteral("Keep Veltoria still for about one second."));
    addFooter(QStringLiteral("MIDI panic sends All Notes Off and resets controllers. Recalibrate "
                             "re-measures the gyro: hold Veltoria still for a second."));
}

void DeviceToolsView::buildActivity() {
    Card* card = addSection(QStringLiteral("Activity"));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("activity"));
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    activity_ = new QVBoxLayout(list);
    activity_->setContentsMargins(0, 0, 0, 0);
    activity_->setSpacing(4);
    noRequests_ =
        Typography::label(QStringLiteral("No requests yet."), TextStyle::body, Color::secondary());
    noRequests_->setObjectName(QStringLiteral("noRequests"));
    activity_->addWidget(noRequests_);
    // All activityLines labels are created up front and hidden; refreshActivity fills, shows or
    // hides them rather than adding and removing widgets.
    for (int i = 0; i < activityLines; ++i) {
        QLabel* line = Typography::label({}, TextStyle::caption);
        line->setFont(Typography::monospaced(TextStyle::caption));
        line->setObjectName(QStringLiteral("activityLine"));
        line->hide();
        activity_->addWidget(line);
        lines_.push_back(line);
        // Starts false to match the label's default palette, so a first non-error entry needs no
        // palette change.
        lineIsError_.push_back(false);
    }
    card->addWidget(list);
}

void DeviceToolsView::refresh() {
    // The action section is enabled only while the session reports it is ready.
    syncEnabled(actions_, link_.session().isReady());
    refreshActivity();
}

void DeviceToolsView::refreshActivity() {
    const std::deque<ConfigSession::LogEntry>& log = link_.session().log();
    syncShown(noRequests_, log.empty());
    const std::size_t shown = std::min<std::size_t>(log.size(), lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        QLabel* line = lines_[i];
        if (i >= shown) {
            syncShown(line, false);
            continue;
        }
        // Newest first: line 0 is the last entry of the log.
        const ConfigSession::LogEntry& entry = log[log.size() - 1 - i];
        syncText(line, QString::fromStdString(entry.text));
        // Labels are reused for different entries as the log grows, so the colour is changed only
        // when this line's error state flips.
        if (lineIsError_[i] != entry.isError) {
            lineIsError_[i] = entry.isError;
            if (entry.isError) {
                setForeground(line, Color::red());
            } else {
                line->setPalette(QPalette()); // back to the surrounding foreground
            }
        }
        syncShown(line, true);
    }
}

void DeviceToolsView::askToRestore() {
    // A second click while the question is up brings the open box forward instead of making
    // another.
    if (confirmation_) {
        confirmation_->raise();
        return;
    }
    // Set before the box opens and cleared in its finished handler, so confirmRestore() is true
    // while the question is up.
    confirmRestore_ = true;
    QMessageBox* box =
        AlertBox::make(this, AlertBox::Symbol::warning, kRestoreTitle, kRestoreTitle);
    box->setInformativeText(kRestoreMessage);
    QPushButton* restore =
        AlertBox::addButton(box, QStringLiteral("Restore defaults"), QMessageBox::DestructiveRole);
    box->setDefaultButton(
        AlertBox::addButton(box, QStringLiteral("Cancel"), QMessageBox::RejectRole));
    // The clicked button is compared by pointer, so Cancel or any other way of closing the box
    // leaves confirmed false.
    connect(box, &QMessageBox::finished, this, [this, box, restore] {
        const bool confirmed = box->clickedButton() == restore;
        confirmRestore_ = false;
        confirmation_ = nullptr;
        // deleteLater rather than delete, because the box is still in the middle of emitting
        // finished.
        box->deleteLater();
        if (confirmed) {
            link_.perform(VeltoAction::restoreDefaults);
        }
    });
    // Window-modal and not waited for: the tick keeps running while the question is up.
    box->open();
    // A QPointer, so it also becomes null if the box is destroyed by some other route.
    confirmation_ = box;
}

} // namespace veltoria
