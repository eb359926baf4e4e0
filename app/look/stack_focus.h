#pragma once

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

class QStackedWidget;
class QWidget;

namespace veltoria {

/// Keeps the keyboard user's place in a navigation stack: notes which widget of a page had the
/// focus when the focus left the page (the row, card or link that opened the page above), and
/// gives it the focus again when the page comes back on top, as desktop applications do. Lives
/// as the stack's child. Main thread only.
class StackFocus : public QObject {
    Q_OBJECT

public:
    /// Follows `stack`, which stands in `view` with its navigation bar. The focus is given back
    /// only while it is in `view` or nowhere, so that a page changing on a tab not on screen
    /// takes the focus from nothing. Following a stack twice changes nothing.
    static void follow(QStackedWidget* stack, QWidget* view);

private:
    StackFocus(QStackedWidget* stack, QWidget* view);

    /// The page of the stack holding `widget`; null when it is not in the stack.
    QWidget* pageOf(QWidget* widget) const;
    void noteFocus(QWidget* old, QWidget* now);
    void giveBack(int index);

    QStackedWidget* stack_;
    QWidget* view_;
    /// Each page left, with the widget that had the focus when it was left.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> places_;
};

} // namespace veltoria
