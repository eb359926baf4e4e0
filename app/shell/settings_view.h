#pragma once

#include "app/model/app_model.h"
#include "app/platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QStackedWidget;
class QToolButton;

namespace veltoria {

class NavigationBar;
class SettingsList;

/// The Settings tab: a navigation stack over the model's path, with the Settings list at its
/// root and one page per element of the path. A page lives while it is in the path; leaving it
/// destroys it. While the root list is on screen the link's `hardwareVisible` is set.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    /// `files` asks the user for files for the pages that read or write them; it may outlive
    /// the view.
    SettingsView(AppModel& model, FileDialogs& files, QWidget* parent = nullptr);

    /// A freshly built view for `page`, which reads and changes `model` and asks `files` for
    /// files. Main thread only.
    static QWidget* makePage(SettingsPage page, AppModel& model, FileDialogs& files);

    SettingsList* rootList() const { return list_; }
    /// The page at `depth` in the path (0 is the first pushed); null past the end.
    QWidget* page(std::size_t depth) const;
    /// What is on screen: the top page, or the root list.
    QWidget* currentView() const;
    /// The navigation bar's title and back button (hidden at the root).
    QString title() const;
    QToolButton* backButton() const;

    /// Leaves the top page, as the back button does. Nothing happens at the root.
    void goBack();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        SettingsPage page;
        QPointer<QWidget> view;
    };

    QWidget* buildBar();
    void syncStack();
    void refreshBar();
    void syncHardwareVisible(bool onScreen);

    AppModel& model_;
    FileDialogs& files_;
    NavigationBar* bar_ = nullptr;
    QStackedWidget* stack_;
    SettingsList* list_;
    std::vector<Entry> pages_;
};

} // namespace veltoria
