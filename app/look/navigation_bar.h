#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace veltoria {

/// The bar over a navigation stack: the page's title centred, and at the leading edge a back
/// button that names the page it leads to. At the root the button is hidden but keeps its
/// height, so the title stays put between pages; the bar's margins follow its width, so the
/// button lines up with the pages' content column.
class NavigationBar : public QWidget {
    Q_OBJECT

public:
    explicit NavigationBar(QWidget* parent = nullptr);

    QToolButton* backButton() const { return back_; }
    QString title() const;

    /// Shows `title`, and the back button named `back`, or no back button at the root. Main
    /// thread only.
    void setPage(const QString& title, const std::optional<QString>& back);

signals:
    /// The back button was pressed.
    void backRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* back_;
    QLabel* title_;
};

} // namespace veltoria
