#pragma once

#include "app/shell/content_view.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/fake_file_dialogs.h"
#include "tests/app/support/view_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace veltoria::test {

/// The whole window over the fake instrument, shown and active, so that keys and popups reach
/// it as they do in use.
struct ShownWindow {
    FakeFileDialogs files;
    AppModelRig rig;
    std::unique_ptr<ContentView> view;

    /// `baseFolder`, when given, is where the model keeps its files, such as saved presets.
    explicit ShownWindow(ConnectionCard::State state = ConnectionCard::State::connected,
                         const std::filesystem::path& baseFolder = {}) {
        if (!baseFolder.empty()) {
            rig.baseFolder = baseFolder;
        }
        reach(rig, state);
        view = std::make_unique<ContentView>(*rig.model, rig.scheduler, files,
                                             LaunchOptions::parse({"--skip-splash"}));
        view->resize(ContentView::defaultSize);
        view->show();
        view->activateWindow();
    }

    bool active() const { return QTest::qWaitForWindowActive(view.get()); }

    /// Brings the window to `tab`, the Settings page `path` and, on Presets, the instrument
    /// page when `instrument`.
    void open(AppTab tab, std::vector<SettingsPage> path, bool instrument = false) {
        rig.model->setTab(tab);
        rig.model->setSettingsPath(std::move(path));
        rig.model->appInstrument().setShowInstrument(instrument);
        settle();
    }

    /// The sound editor, opened from the Edit of a built-in sound's card on the Presets tab.
    MappingView* editBuiltIn() {
        open(AppTab::presets, {});
        view->presets()->builtInCard("theremin")->editButton()->click();
        settle();
        return view->presets()->editor();
    }

    /// Settles the views on the model's last change.
    void settle() {
        test::settle();
        QCoreApplication::processEvents();
    }

    /// Presses `key` in the widget with the focus, or in the window when none has it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : view.get(), key, modifiers);
        settle();
    }
};

} // namespace veltoria::test
