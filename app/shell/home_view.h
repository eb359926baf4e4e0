#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace veltoria {

class AppModel;
class ConnectionCard;

/// The Home tab: the mark and the product's one-line description, the connection card and a
/// footnote on playing without the app, in one scrolling column on the stage. It keeps no
/// state of its own.
class HomeView : public QScrollArea {
    Q_OBJECT

public:
    /// The column is at most this wide, centred in the window.
    static constexpr int maxColumnWidth = 720;
    /// The least space around the column.
    static constexpr int padding = 20;

    explicit HomeView(AppModel& model, QWidget* parent = nullptr);

    ConnectionCard* connectionCard() const { return card_; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void fitColumn();

    QVBoxLayout* column_;
    ConnectionCard* card_;
};

} // namespace veltoria
