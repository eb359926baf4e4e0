#include "app/shell/content_view.h"

#include "app/firmware/drive_access_panel.h"
#include "app/instrument/instrument_entry_card.h"
#include "app/instrument/instrument_view.h"
#include "app/live/sensors_view.h"
#include "app/look/color.h"
#include "app/look/error_alert.h"
#include "app/look/focus_ring.h"
#include "app/look/icon_library.h"
#include "app/look/refresh_gate.h"
#include "app/look/veltoria_stage.h"
#include "app/look/window_shortcut.h"
#include "app/shell/home_view.h"
#include "app/shell/settings_view.h"
#include "app/shell/splash_view.h"
#include "app/sound/presets_view.h"
#include "kit/platform/scheduler.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace veltoria {

namespace {

int indexOf(AppTab tab) {
    return static_cast<int>(tab);
}

// The corners of the ring round the current tab.
constexpr double tabRadius = 4;

// Gives the tab bar the focus ring round its current tab, which the arrow keys move.
void ringCurrentTab(QTabBar* bar) {
    // Inside the tab, as the window's top edge would cut off a ring outside it.
    FocusRing::install(bar, [bar] {
        constexpr double in = FocusRing::reach;
        return FocusRing::Outline{
            QRectF(bar->tabRect(bar->currentIndex())).adjusted(in, in, -in, -in), tabRadius};
    });
    QObject::connect(bar, &QTabBar::currentChanged, bar, [bar] { FocusRing::follow(bar); });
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
    // Ctrl+Q, the desktop's Quit, from any of the application's windows: every window closes
    // as closing this one does, and with the last one the application quits.
    QShortcut* quit = WindowShortcut::make(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setKeys(WindowShortcut::withDesktopKeys({QKeySequence(Qt::CTRL | Qt::Key_Q)},
                                                  QKeySequence::keyBindings(QKeySequence::Quit)));
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &QApplication::closeAllWindows);
    settingsAlert_ = new ErrorAlert(QStringLiteral("Settings"), this,
                                    [this] { model_.setSettingsError(std::nullopt); });
    gate_ = new RefreshGate(this, [this] { refresh(); });
    gate_->follow(&model_, &AppModel::changed);
    // The install asks for the board's drive from whichever tab is on screen.
    answerDriveAccessRequests(model_.firmware(), files_, this);
    refresh();
}

ContentView::~ContentView() {
    // Tearing the tabs down hides them, and the tabs report that to the model's features; no
    // signal of the model may reach this half-destroyed view.
    disconnect(&model_, nullptr, gate_, nullptr);
}

QSize ContentView::openingSize(const QRect& available) {
    return available.isEmpty() ? defaultSize : defaultSize.boundedTo(available.size());
}

void ContentView::buildTabs() {
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(18, 18));
    // Every tab stays in view: the bar then holds the window at least as wide as its tabs,
    // rather than hiding the last ones behind scroll arrows.
    tabs_->setUsesScrollButtons(false);
    // The wheel never switches tabs: scrolling a page past its top would land on the tab bar.
    tabs_->tabBar()->installEventFilter(this);
    ringCurrentTab(tabs_->tabBar());
    struct Tab {
        AppTab tab;
        QString title;
        QString image;
    };
    const Tab all[] = {
        {AppTab::home, QStringLiteral("Home"), QStringLiteral("house")},
        {AppTab::presets, QStringLiteral("Presets"), QStringLiteral("icon-presets")},
        {AppTab::sensors, QStringLiteral("Sensors"), QStringLiteral("icon-live-monitor")},
        {AppTab::settings, QStringLiteral("Settings"), QStringLiteral("gearshape")},
    };
    for (const Tab& tab : all) {
        // The page itself is built into its holder when the tab first comes on screen.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        holder->installEventFilter(this);
        holders_[indexOf(tab.tab)] = holder;
        // At rest in ash light, the current tab in the accent colour.
        tabs_->insertTab(indexOf(tab.tab), holder,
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

QWidget* ContentView::makePage(AppTab tab) {
    switch (tab) {
    case AppTab::home:
        return new HomeView(model_);
    case AppTab::presets: {
        auto* presets =
            new PresetsView(model_.sound(), model_.appInstrument(), model_.link(), files_);
        presets->setInstrument(new InstrumentEntryCard(model_.appInstrument()), [this] {
            return new InstrumentView(model_.appInstrument(), model_.link());
        });
        return presets;
    }
    case AppTab::sensors:
        return new SensorsView(model_, files_);
    case AppTab::settings:
        return new SettingsView(model_, files_);
    }
    return new QWidget;
}

QWidget* ContentView::page(AppTab tab) {
    const int index = indexOf(tab);
    if (pages_[index] == nullptr) {
        QWidget* holder = holders_[index];
        pages_[index] = makePage(tab);
        holder->layout()->addWidget(pages_[index]);
        if (holder->isVisible()) {
            // On screen now: at its size from the start, as if it had been there all along.
            pages_[index]->setGeometry(holder->contentsRect());
            pages_[index]->show();
            holder->layout()->activate();
        }
    }
    return pages_[index];
}

bool ContentView::built(AppTab tab) const {
    return pages_[indexOf(tab)] != nullptr;
}

HomeView* ContentView::home() {
    return static_cast<HomeView*>(page(AppTab::home));
}

PresetsView* ContentView::presets() {
    return static_cast<PresetsView*>(page(AppTab::presets));
}

SensorsView* ContentView::sensors() {
    return static_cast<SensorsView*>(page(AppTab::sensors));
}

SettingsView* ContentView::settings() {
    return static_cast<SettingsView*>(page(AppTab::settings));
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched == tabs_->tabBar()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Show) {
        for (const AppTab tab : AppTabs::allCases) {
            if (watched == holders_[indexOf(tab)]) {
                page(tab);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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

void ContentView::setVisible(bool visible) {
    if (visible && !appeared_) {
        appeared_ = true;
        applyLaunchOverrides(options_, model_);
        refresh();
        // The first page is laid out with the window, as it first appears.
        page(model_.tab());
    }
    QWidget::setVisible(visible);
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (splashTimed_) {
        return;
    }
    splashTimed_ = true;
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
