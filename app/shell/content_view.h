#pragma once

#include "app/model/app_model.h"
#include "app/platform/file_dialogs.h"
#include "app/shell/launch_options.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>
#include <chrono>

class QTabWidget;

namespace veltoria {

class ErrorAlert;
class HomeView;
class PresetsView;
class RefreshGate;
class Scheduler;
class SensorsView;
class SettingsView;
class SplashView;

/// The window's root: the four main tabs bound both ways to the model's `tab`, the splash laid
/// over them while the application starts, the launch options applied when it first comes on
/// screen, the alert that says the settings could not be saved, and the desktop's Quit keys
/// (Ctrl+Q), which close every window of the application.
class ContentView : public QWidget {
    Q_OBJECT

public:
    /// How long the splash stays before it fades, and its two fades: timed and after a click.
    static constexpr std::chrono::milliseconds splashWait{950};
    static constexpr std::chrono::milliseconds splashFade{250};
    static constexpr std::chrono::milliseconds splashSkipFade{150};
    static constexpr QSize defaultSize{980, 720};

    /// The size the window opens at: the default size, made smaller where the screen's
    /// `available` area (without panels and docks) is, so that the window is whole on screen.
    static QSize openingSize(const QRect& available);

    /// Builds the tabs over `model` and, unless the options skip it, the splash. `scheduler`
    /// times the splash; `files` asks the user for files for the views that import and export.
    /// Both may outlive the view. Main thread only.
    ContentView(AppModel& model, Scheduler& scheduler, FileDialogs& files, LaunchOptions options,
                QWidget* parent = nullptr);
    ~ContentView() override;

    QTabWidget* tabs() const { return tabs_; }
    /// The tabs' pages. A page is built when its tab first comes on screen; asking for one
    /// that has not been yet builds it now.
    HomeView* home();
    PresetsView* presets();
    SensorsView* sensors();
    SettingsView* settings();
    /// The page of `tab`, built now when it has not been yet.
    QWidget* page(AppTab tab);
    /// Whether the page of `tab` has been built.
    bool built(AppTab tab) const;
    /// The splash while it exists (until its fade-out ends); null without one.
    SplashView* splash() const;
    /// The alert that says the settings could not be saved.
    ErrorAlert* settingsAlert() const { return settingsAlert_; }
    /// Whether the splash is meant to be shown; false from the moment it starts to fade.
    bool showSplash() const { return showSplash_; }

    /// Fades the splash out over `fade`; nothing happens when it is already going or gone.
    void hideSplash(std::chrono::milliseconds fade);

    QSize sizeHint() const override { return defaultSize; }
    /// Applies the launch options before the window first comes on screen and builds the page
    /// it opens on, so that only that page is built and it is laid out with the window.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTabs();
    QWidget* makePage(AppTab tab);
    void buildSplash();
    void refresh();

    AppModel& model_;
    Scheduler& scheduler_;
    FileDialogs& files_;
    LaunchOptions options_;
    QTabWidget* tabs_;
    /// Per tab, in tab order: the holder the tab shows, and the page once built into it.
    std::array<QWidget*, AppTabs::allCases.size()> holders_{};
    std::array<QWidget*, AppTabs::allCases.size()> pages_{};
    RefreshGate* gate_ = nullptr;
    ErrorAlert* settingsAlert_ = nullptr;
    QPointer<SplashView> splash_;
    bool showSplash_;
    bool appeared_ = false;
    bool splashTimed_ = false;
};

} // namespace veltoria
