/*
 * Keeps a QStackedWidget in step with the model's settings path. The root SettingsList sits first
 * in the stack, and each path element gets a page from makePage, recorded in pages_ together with
 * its SettingsPage. A RefreshGate reruns syncStack and the hardware-visibility check when the
 * model or its link changes, so goBack only edits the model's path and lets that rebuild follow.
 * refreshBar titles the bar from the current view and labels the back button with the title of the
 * view beneath. Show and hide events decide whether the link's hardwareVisible flag is on.
 */
#include "app/shell/settings_view.h"

#include "app/device/connection_view.h"
#include "app/device/device_tools_view.h"
#include "app/firmware/firmware_assistant.h"
#include "app/firmware/firmware_view.h"
#include "app/live/monitor_view.h"
#include "app/look/navigation_bar.h"
#include "app/look/refresh_gate.h"
#include "app/look/stack_focus.h"
#include "app/look/veltoria_stage.h"
#include "app/shell/about_view.h"
#include "app/shell/placeholder_page.h"
#include "app/shell/settings_list.h"
#include "app/sound/mapping_view.h"

#include <QEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltoria {

// bar_ is built before anything calls refreshBar, which dereferences it; list_ goes into the stack
// first so it is what shows while the path is empty.
SettingsView::SettingsView(AppModel& model, FileDialogs& files, QWidget* parent)
    : QWidget(parent), model_(model), files_(files), stack_(new QStackedWidget),
      list_(new SettingsList(model)) {
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBar());
    stack_->addWidget(list_);
    layout->addWidget(stack_, 1);
    veltoriaGround(this);
    StackFocus::follow(stack_, this);

    auto* gate = new RefreshGate(this, [this] {
        syncStack();
        syncHardwareVisible(isVisible());
    });
    gate->follow(&model_, &AppModel::changed);
    gate->follow(&model_.link(), &DeviceLink::changed);
    // Run once directly so that a path already in the model shows at construction; refreshBar
    // follows because syncStack returns before reaching it when the path is empty.
    syncStack();
    refreshBar();
}

// Each case builds a new parentless widget that syncStack then hands to the stack; a value no case
// matches falls out of the switch to an empty placeholder.
QWidget* SettingsView::makePage(SettingsPage page, AppModel& model, FileDialogs& files) {
    switch (page) {
    case SettingsPage::mapping:
        return new MappingView(model.sound(), model.link());
    case SettingsPage::connection:
        return new ConnectionView(model);
    case SettingsPage::monitor:
        return new MonitorView(model.link(), model.sound(), files);
    case SettingsPage::device:
        return new DeviceToolsView(model.link());
    case SettingsPage::firmware:
        return new FirmwareView(model);
    case SettingsPage::firmwareAssistant:
        return new FirmwareAssistant(files);
    case SettingsPage::about:
        return new AboutView;
    }
    return new PlaceholderPage(QString());
}

// A page that has already been destroyed also yields null, because the QPointer clears itself.
QWidget* SettingsView::page(std::size_t depth) const {
    return depth < pages_.size() ? pages_[depth].view.data() : nullptr;
}

QWidget* SettingsView::currentView() const {
    return stack_->currentWidget();
}

QString SettingsView::title() const {
    return bar_->title();
}

QToolButton* SettingsView::backButton() const {
    return bar_->backButton();
}

void SettingsView::goBack() {
    std::vector<SettingsPage> path = model_.settingsPath();
    if (path.empty()) {
        return;
    }
    path.pop_back();
    model_.setSettingsPath(std::move(path));
}

QWidget* SettingsView::buildBar() {
    bar_ = new NavigationBar;
    connect(bar_, &NavigationBar::backRequested, this, &SettingsView::goBack);
    return bar_;
}

// Example: pages_ holds [connection, firmware] and the path becomes [connection, about]. keep
// stops at 1, the firmware page is removed and deleted, then an about page is built and pushed.
void SettingsView::syncStack() {
    const std::vector<SettingsPage>& path = model_.settingsPath();
    std::size_t keep = 0;
    // An entry whose view is gone stops the match, so that page and every page above it are
    // rebuilt.
    while (keep < pages_.size() && keep < path.size() && pages_[keep].page == path[keep] &&
           pages_[keep].view) {
        ++keep;
    }
    if (keep == pages_.size() && keep == path.size()) {
        return; // the stack already shows the path
    }
    while (pages_.size() > keep) {
        QWidget* view = pages_.back().view;
        pages_.pop_back();
        if (view != nullptr) {
            stack_->removeWidget(view);
            // Hidden at once so it stops showing before the deferred deletion runs.
            view->hide();
            // Later, because the change may come from inside the page itself.
            view->deleteLater();
        }
    }
    for (std::size_t i = keep; i < path.size(); ++i) {
        QWidget* view = makePage(path[i], model_, files_);
        view->installEventFilter(this); // to follow its title
        stack_->addWidget(view);
        pages_.push_back({path[i], view});
    }
    stack_->setCurrentWidget(pages_.empty() ? static_cast<QWidget*>(list_)
                                            : pages_.back().view.data());
    refreshBar();
}

void SettingsView::refreshBar() {
    std::optional<QString> back;
    if (!pages_.empty()) {
        // The back button names where it leads.
        const QWidget* below = pages_.size() > 1 ? pages_[pages_.size() - 2].view.data() : list_;
        // If the page beneath has vanished, the back label is an empty string.
        back = below != nullptr ? below->windowTitle() : QString();
    }
    bar_->setPage(currentView()->windowTitle(), back);
}

void SettingsView::syncHardwareVisible(bool onScreen) {
    // True only while on screen with no page pushed; the link is written only when the value
    // differs.
    const bool rootShown = onScreen && pages_.empty();
    if (model_.link().hardwareVisible() != rootShown) {
        model_.link().setHardwareVisible(rootShown);
    }
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncHardwareVisible(true);
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window stays on screen as far as the views go.
    if (!event->spontaneous()) {
        syncHardwareVisible(false);
    }
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // A page retitling itself updates the bar; the event still goes on to the page.
    if (event->type() == QEvent::WindowTitleChange && watched != list_) {
        refreshBar();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltoria
