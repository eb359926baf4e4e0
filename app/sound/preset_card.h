#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

class QLabel;
class QToolButton;

namespace veltoria {

class ClampedText;

/// The card of one sound on the Presets tab: a large button with the sound's symbol, name, an
/// optional badge, a summary of at most four lines and an optional note, outlined and checked
/// while it is the sound the instrument plays, with a small "Edit" button in its lower right
/// corner. It knows nothing of presets: the tab gives it its face and listens to its two
/// actions, `clicked()` (choose the sound) and `editRequested()`; each runs only for its own
/// button.
class PresetCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 230;
    static constexpr int minimumHeight = 124;
    static constexpr int summaryLines = 4;

    /// What the card shows.
    struct Face {
        QString name;
        QString symbol;
        QString summary;
        std::optional<QString> note;
        std::optional<QString> badge;
        bool isActive = false;
        bool operator==(const Face&) const = default;
    };

    explicit PresetCard(QWidget* parent = nullptr);

    /// Redraws the card when `face` differs from the one shown. Main thread only.
    void setFace(const Face& face);
    const Face& face() const { return face_; }

    QToolButton* editButton() const { return edit_; }
    QLabel* badgeLabel() const;
    QLabel* checkmark() const { return check_; }
    /// The summary as drawn, cut at the fourth line.
    QString shownSummary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    /// The "Edit" button was pressed.
    void editRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw();
    void placeEditButton();

    Face face_;
    QLabel* symbol_;
    ClampedText* name_;
    QLabel* badge_;
    QLabel* check_;
    ClampedText* summary_;
    QLabel* note_;
    QToolButton* edit_;
};

} // namespace veltoria
