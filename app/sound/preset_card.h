#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

class QFont;
class QLabel;
class QToolButton;
class QVariantAnimation;

namespace veltoria {

class ClampedText;

/// The card of one sound on the Presets tab: a large button with the sound's symbol, name, an
/// optional badge, a summary of at most four lines and an optional note, outlined and checked
/// while it is the sound the instrument plays, with a small "Edit" button in its lower right
/// corner. It knows nothing of presets: the tab gives it its face and listens to its two
/// actions, `clicked()` (choose the sound) and `editRequested()`; each runs only for its own
/// button. Space, Return and Enter press the one with the keyboard focus.
class PresetCard : public QAbstractButton {
    Q_OBJECT

public:
    /// The least width of a card at the 13-point body text the cards are drawn for.
    static constexpr int minimumWidth = 230;
    /// The least width of a card, and of the grid's columns, for `body` as the body text:
    /// `minimumWidth`, grown in proportion with a larger text, so that a larger desktop font
    /// gets wider cards rather than names and summaries cut short.
    static int minimumWidthFor(const QFont& body);
    static constexpr int minimumHeight = 124;
    static constexpr int summaryLines = 4;
    /// A long name wraps onto a second line before it is cut.
    static constexpr int nameLines = 2;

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
    /// The name as drawn, wrapped and cut at the second line.
    QString shownName() const;
    /// The tip shown over the card: its full name and summary while either is cut, else
    /// nothing.
    QString cutTextTip() const;

    /// Draws attention to the card for a moment, for a card the user has just added: a ring
    /// that fades out. Main thread only.
    void highlight();
    /// How strongly the highlight shows, from 1 when it starts to 0 once it is gone.
    qreal highlightStrength() const { return highlight_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    /// The "Edit" button was pressed.
    void editRequested();

protected:
    bool event(QEvent* event) override;
    /// Shift+F10 asks for the card's menu, as the Menu key does, on the card or its Edit button.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildEditButton();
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
    QVariantAnimation* highlighter_ = nullptr;
    qreal highlight_ = 0;
};

} // namespace veltoria
