#pragma once

#include <QKeySequence>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QShortcut;
class QToolButton;

namespace veltoria {

class ElidedLabel;
class LinkButton;

/// The bar over a navigation stack: the page's title centred, and at the leading edge a back
/// button that names the page it leads to. At the root the button is hidden but keeps its
/// height, so the title stays put between pages; the bar's margins follow its width, so the
/// button lines up with the pages' content column. Away from the root, the back keys and the
/// mouse's back button go back too while the bar is on screen (Backspace not while a text
/// field takes it, Escape not while a field drops an edit with it), though not while a popup
/// such as an open list has the keys. A title or a back button's name too long for the bar,
/// such as a preset's name, is shortened with an ellipsis, and never widens the window.
class NavigationBar : public QWidget {
    Q_OBJECT

public:
    explicit NavigationBar(QWidget* parent = nullptr);

    /// The keys that go back: Escape, Backspace, Alt+Left, the keyboard's Back key, then those
    /// of `desktop` (the desktop theme's keys for going back) that are not among them yet.
    static QList<QKeySequence> backKeys(const QList<QKeySequence>& desktop);

    QToolButton* backButton() const;
    QString title() const;
    ElidedLabel* titleLabel() const { return title_; }

    /// Shows `title`, and the back button named `back`, or no back button at the root. Main
    /// thread only.
    void setPage(const QString& title, const std::optional<QString>& back);

    /// Taken at the least margins, so that the bar never holds the window at the width it has.
    QSize minimumSizeHint() const override;

signals:
    /// The back button was pressed.
    void backRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addBackKey(const QKeySequence& keys);
    void fitTitle();

    LinkButton* back_;
    ElidedLabel* title_;
    std::vector<QShortcut*> shortcuts_;
};

} // namespace veltoria
