#include "app/shell/content_view.h"

#include "app/firmware/drive_access_panel.h"
#include "app/instrument/instrument_entry_card.h"
#include "app/instrument/instrument_view.h"
#include "app/live/sensors_view.h"
#include "app/look/color.h"
#include "app/look/error_alert.h"
#include "app/look/icon_library.h"
#include "app/look/refresh_gate.h"
#include "app/look/veltoria_stage.h"
#include "app/shell/home_view.h"
#include "app/shell/settings_view.h"
#include "app/shell/splash_view.h"
#include "app/sound/presets_view.h"
#include "kit/platform/scheduler.h"

#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace veltoria {

namespace {

int indexOf(AppTab tab) {
    return static_cast<int>(tab);
}

} // namespace

ContentView::ContentView(AppModel& model, Scheduler& scheduler, FileDialogs& files,
                         LaunchOptions options, QWidget* parent)
    : QWidget(parent), model_(model), scheduler_(scheduler), files_(files), options_(options),
      tabs_(new QTabWidget), showSplash_(!options.skipSplash) {
    setWindowTitle(QStringLiteral("Veltoria"));
    veltoriaStage(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    buildTabs();
    if (showSplash_) {
        buildSplash();
    }
    settingsAlert_ = new ErrorAlert(QStringLiteral("Settings"), this,
                                    [this] { model_.setSettingsError(std::nullopt); });
    gate_ = new RefreshGate(this, [this] { refresh(); });
    gate_->follow(&model_, &AppModel::changed);
    // The install asks for the board's drive from whichever tab is on screen.
    answerDriveAccessRequests(model_.firmware(), files_, this);
    refresh();
}

ContentView::~ContentView() {
    // Tearing the tabs down hides them, and the Settings tab reports that to the model; the
    // model's signal must not reach this half-destroyed view.
    disconnect(&model_, nullptr, gate_, nullptr);
}

QSize ContentView::openingSize(const QRect& available) {
    return available.isEmpty() ? defaultSize : defaultSize.boundedTo(available.size());
}

void ContentView::buildTabs() {
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(18, 18));
    home_ = new HomeView(model_);
    presets_ = new PresetsView(model_, files_);
    presets_->setInstrument(new InstrumentEntryCard(model_),
                            [this] { return new InstrumentView(model_); });
    settings_ = new SettingsView(model_, files_);
    struct Tab {
        AppTab tab;
        QWidget* content;
        QString title;
        QString image;
    };
    const Tab all[] = {
        {AppTab::home, home_, QStringLiteral("Home"), QStringLiteral("house")},
        {AppTab::presets, presets_, QStringLiteral("Presets"), QStringLiteral("icon-presets")},
        {AppTab::sensors, new SensorsView(model_, files_), QStringLiteral("Sensors"),
         QStringLiteral("icon-live-monitor")},
        {AppTab::settings, settings_, QStringLiteral("Settings"), QStringLiteral("gearshape")},
    };
    for (const Tab& tab : all) {
        // At rest in ash light, the current tab in the accent colour.
        tabs_->insertTab(indexOf(tab.tab), tab.content,
                         IconLibrary::templateIcon(tab.image, Color::Veltoria::ashLight(),
                                                   Color::Veltoria::signal()),
                         tab.title);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        const auto tab = static_cast<AppTab>(index);
        if (index >= 0 && tab != model_.tab()) {
            model_.setTab(tab);
        }
    });
}

void ContentView::buildSplash() {
    splash_ = new SplashView(false, this);
    connect(splash_, &SplashView::skip, this, [this] { hideSplash(splashSkipFade); });
    connect(splash_, &SplashView::fadedOut, splash_, &QObject::deleteLater);
}

SplashView* ContentView::splash() const {
    return splash_.data();
}

void ContentView::hideSplash(std::chrono::milliseconds fade) {
    if (!showSplash_) {
        return;
    }
    showSplash_ = false;
    if (splash_) {
        splash_->fadeOut(fade);
    }
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) {
        return;
    }
    appeared_ = true;
    applyLaunchOverrides(options_, model_);
    if (showSplash_) {
        const double wait = std::chrono::duration<double>(splashWait).count();
        scheduler_.post(wait, [view = QPointer<ContentView>(this)] {
            if (view) {
                view->hideSplash(splashFade);
            }
        });
    }
}

void ContentView::refresh() {
    settingsAlert_->show(model_.settingsError());
    const int index = indexOf(model_.tab());
    if (tabs_->currentIndex() != index) {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(index);
    }
}

} // namespace veltoria
