#pragma once

#include "app/device/connection_card.h"
#include "tests/app/support/app_model_rig.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QStringList>
#include <QWidget>

namespace veltoria::test {

/// The texts a user would read in `root` once it is on screen: every non-empty label and
/// button text not hidden inside it, sorted so that layout order does not matter.
inline QStringList visibleTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&root) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&root) && !button->text().isEmpty()) {
            texts << button->text();
        }
    }
    texts.sort();
    return texts;
}

/// Records what a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }

    QRegion painted;
    int paints = 0;

    void clear() {
        painted = {};
        paints = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Runs the deletions views asked for with deleteLater().
inline void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// How opening MIDI fails on a computer without the ALSA sequencer.
inline MidiFailure missingSequencer() {
    return {"snd_seq_open", -2, "No such file or directory", true};
}

/// Starts the rig's model and brings the connection to `state` the way it happens in use:
/// nothing plugged in; the instrument found with automatic connection off; a handshake the
/// silent instrument leaves waiting, then timed out; a finished handshake; or a MIDI client
/// that could not be created because the computer has no sequencer.
inline void reach(AppModelRig& rig, ConnectionCard::State state) {
    using State = ConnectionCard::State;
    switch (state) {
    case State::plugIn:
        rig.start();
        rig.run(0.2);
        return;
    case State::found:
        rig.settings.setBool("autoConnect", false);
        rig.plugInMIDI();
        rig.start();
        rig.run(0.2);
        return;
    case State::connecting:
    case State::failed:
        rig.device.setSilent(true);
        rig.plugInMIDI();
        rig.start();
        rig.run(state == State::connecting ? 0.2 : 1.5);
        return;
    case State::connected:
        rig.startConnected();
        return;
    case State::midiFailure:
        rig.backend.failOpen(missingSequencer());
        rig.start();
        return;
    }
}

} // namespace veltoria::test
