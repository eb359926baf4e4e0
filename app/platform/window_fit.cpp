#include "app/platform/window_fit.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace veltoria {

QRect frameFittedIn(const QRect& frame, const QRect& available) {
    if (available.isEmpty() ||
        (frame.width() <= available.width() && frame.height() <= available.height()))
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(),
                               available.left() + available.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(),
                              available.top() + available.height() - fitted.height()));
    return fitted;
}

namespace {

// Watches a window until its frame is first known. Under X that is after the window manager
// has reparented the mapped window and moved it; on platforms that know the frame at once, it
// is when the window shows.
class FirstFrameFit : public QObject {
public:
    explicit FirstFrameFit(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == &window_ &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
            fitOnceTheFrameIsKnown();
        return false;
    }

private:
    void fitOnceTheFrameIsKnown() {
        const QWindow* handle = window_.windowHandle();
        if (!handle || !window_.isVisible())
            return;
        const bool managed = window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        const QMargins margins = handle->frameMargins();
        if (!managed && margins.isNull())
            return;
        // Done before the window changes: the resize and move below come back here as events.
        window_.removeEventFilter(this);
        deleteLater();
        if (managed)
            return;
        const QRect frame = window_.frameGeometry();
        const QRect fitted = frameFittedIn(frame, window_.screen()->availableGeometry());
        if (fitted == frame)
            return;
        window_.resize(fitted.size().shrunkBy(margins));
        window_.move(fitted.topLeft());
    }

    QWidget& window_;
};

} // namespace

void keepFirstFrameOnScreen(QWidget& window) {
    new FirstFrameFit(window);
}

} // namespace veltoria
