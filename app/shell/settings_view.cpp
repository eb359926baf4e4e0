#include "app/shell/settings_view.h"

#include "app/device/connection_view.h"
#include "app/device/device_tools_view.h"
#include "app/firmware/firmware_assistant.h"
#include "app/firmware/firmware_view.h"
#include "app/live/monitor_view.h"
#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/icon_library.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/shell/about_view.h"
#include "app/shell/placeholder_page.h"
#include "app/shell/settings_list.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltoria {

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

    auto* gate = new RefreshGate(this, [this] {
        syncStack();
        syncHardwareVisible(isVisible());
    });
    gate->follow(&model_, &AppModel::changed);
    syncStack();
    refreshBar();
}

QWidget* SettingsView::makePage(SettingsPage page, AppModel& model, FileDialogs& files) {
    // The sound editor arrives with its subsystem.
    switch (page) {
    case SettingsPage::mapping:
        return new PlaceholderPage(QStringLiteral("Sound & mapping"));
    case SettingsPage::connection:
        return new ConnectionView(model);
    case SettingsPage::monitor:
        return new MonitorView(model, files);
    case SettingsPage::device:
        return new DeviceToolsView(model);
    case SettingsPage::firmware:
        return new FirmwareView(model);
    case SettingsPage::firmwareAssistant:
        return new FirmwareAssistant(files);
    case SettingsPage::about:
        return new AboutView;
    }
    return new PlaceholderPage(QString());
}

QWidget* SettingsView::page(std::size_t depth) const {
    return depth < pages_.size() ? pages_[depth].view.data() : nullptr;
}

QWidget* SettingsView::currentView() const {
    return stack_->currentWidget();
}

QString SettingsView::title() const {
    return title_->text();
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
    bar_ = new QWidget;
    QWidget* bar = bar_;
    // Its margins follow its width (see the event filter), so that the back button lines up
    // with the pages' content column.
    bar->installEventFilter(this);
    auto* layout = new QGridLayout(bar);
    layout->setContentsMargins(ColumnPage::padding, 8, ColumnPage::padding, 4);
    // Equal side columns keep the title centred whatever the back button's width.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("back"));
    back_->setAutoRaise(true);
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setIcon(
        IconLibrary::templateIcon(QStringLiteral("arrow.left"), Color::Veltoria::signal()));
    setForeground(back_, Color::Veltoria::signal());
    connect(back_, &QToolButton::clicked, this, &SettingsView::goBack);
    // Hidden at the root, it keeps its height, so the title stays put between pages.
    QSizePolicy backPolicy = back_->sizePolicy();
    backPolicy.setRetainSizeWhenHidden(true);
    back_->setSizePolicy(backPolicy);
    layout->addWidget(back_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    title_ = new QLabel;
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Typography::font(TextStyle::headline));
    layout->addWidget(title_, 0, 1, Qt::AlignCenter);
    return bar;
}

void SettingsView::syncStack() {
    const std::vector<SettingsPage>& path = model_.settingsPath();
    std::size_t keep = 0;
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
    QWidget* top = currentView();
    title_->setText(top->windowTitle());
    back_->setVisible(!pages_.empty());
    if (!pages_.empty()) {
        // The back button names where it leads.
        const QWidget* below = pages_.size() > 1 ? pages_[pages_.size() - 2].view.data() : list_;
        back_->setText(below != nullptr ? below->windowTitle() : QString());
    }
}

void SettingsView::syncHardwareVisible(bool onScreen) {
    const bool rootShown = onScreen && pages_.empty();
    if (model_.hardwareVisible() != rootShown) {
        model_.setHardwareVisible(rootShown);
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
    if (event->type() == QEvent::WindowTitleChange && watched != list_ && watched != bar_) {
        refreshBar();
    }
    if (event->type() == QEvent::Resize && watched == bar_) {
        const int side = ColumnPage::sideMargin(bar_->width());
        bar_->layout()->setContentsMargins(side, 8, side, 4);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltoria
