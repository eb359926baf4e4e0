#pragma once

#include "app/look/grouped_form.h"
#include "kit/link/velto_action.h"

#include <QMessageBox>
#include <QPointer>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltoria {

class DeviceLink;

/// The Settings page "Device": the session's status, the four general device actions with a
/// confirmation before restoring the firmware defaults, and the newest lines of the session's
/// activity log. Its window title is the page's title.
class DeviceToolsView : public GroupedForm {
    Q_OBJECT

public:
    /// The activity list shows at most this many log lines, newest first.
    static constexpr int activityLines = 20;

    explicit DeviceToolsView(DeviceLink& link, QWidget* parent = nullptr);

    /// Whether the restore confirmation is up.
    bool confirmRestore() const { return confirmRestore_; }
    /// The confirmation while it is up, else null.
    QMessageBox* restoreConfirmation() const { return confirmation_; }
    /// The button that runs `action`; null for actions this page does not offer.
    QPushButton* actionButton(VeltoAction action) const;

private:
    void buildActions();
    void buildActivity();
    void refresh();
    void refreshActivity();
    void askToRestore();

    DeviceLink& link_;
    Card* actions_ = nullptr;
    std::vector<std::pair<VeltoAction, QPushButton*>> buttons_;
    QLabel* noRequests_ = nullptr;
    QVBoxLayout* activity_ = nullptr;
    std::vector<QLabel*> lines_;
    std::vector<bool> lineIsError_;
    bool confirmRestore_ = false;
    QPointer<QMessageBox> confirmation_;
};

} // namespace veltoria
