#pragma once

#include "app/model/announcements.h"

#include <QObject>

#include <functional>
#include <utility>

namespace veltoria {

class ConfigSession;

/// What a feature object may reach of the central model, and nothing more: the two time bases,
/// the configuration session with its revision, and the model's announcements. Each feature adds
/// only the further services or model operations its own work calls.
struct FeatureLink {
    /// The uptime of the session, the tick, live apply and the install, in seconds.
    std::function<double()> uptime;
    /// The MIDI host time in seconds: events, telemetry, the monitor and the app instrument.
    std::function<double()> hostTime;
    /// The one configuration session. It is not observed: after every call that changed its
    /// state, `raiseSessionRevision` is called.
    ConfigSession& session;
    std::function<void()> raiseSessionRevision;
    /// Holds this object's announcements back while the model runs a batch of updates.
    Announcements& announcements;
};

/// The part every feature object of the central model shares: its link and its own change
/// signal, which is held back while the model runs a batch (the tick, a connection change), so
/// that observers hear of a batch once, after it is complete.
///
/// Feature objects belong to the main thread, like the model that owns them.
class Feature : public QObject {
    Q_OBJECT

public:
    explicit Feature(FeatureLink link, QObject* parent = nullptr);

signals:
    /// A published property of this object was assigned or modified in place.
    void changed();

protected:
    const FeatureLink& link() const { return link_; }
    double uptime() const { return link_.uptime(); }
    double hostTime() const { return link_.hostTime(); }

    /// Announces `changed()`, or has it announced at the end of the model's batch.
    void announce();
    /// Assigns a published property and announces the change (also when the value stays).
    template <class T, class U> void publish(T& field, U&& value) {
        field = std::forward<U>(value);
        announce();
    }

private:
    FeatureLink link_;
    int publisher_;
};

} // namespace veltoria
