#include "app/model/sound_editing.h"

#include "kit/link/config_session.h"

#include <utility>

namespace veltoria {

namespace {

const std::string liveApplyKey = "liveApply";

} // namespace

SoundEditing::SoundEditing(FeatureLink link, SettingsStore& settings,
                           std::filesystem::path baseFolder, QObject* parent)
    : Feature(std::move(link), parent), settings_(settings), baseFolder_(std::move(baseFolder)) {
    // The preset stores "Velto/presets.json" and "Velto/builtin-edits.json" are read here.
}

void SoundEditing::setDraft(const DeviceConfig& draft) {
    if (draft != draft_) {
        draftChangedAt_ = uptime();
    }
    publish(draft_, draft);
}

void SoundEditing::setEditing(EditTarget target) {
    publish(editing_, std::move(target));
}

bool SoundEditing::liveApply() const {
    return settings_.boolOr(liveApplyKey, true);
}

void SoundEditing::setLiveApply(bool on) {
    settings_.setBool(liveApplyKey, on);
    announce();
}

bool SoundEditing::liveApplyDue(bool editorOpen) const {
    if (!liveApply()) {
        return false;
    }
    // Presets play live from any screen; the current sound only while its editor is open.
    if (editing_.kind == EditTarget::Kind::current && !editorOpen) {
        return false;
    }
    const ConfigSession& session = link().session;
    if (!session.isReady() || session.pending()) {
        return false;
    }
    if (uptime() - draftChangedAt_ <= liveApplyDelay) {
        return false;
    }
    // Sending a refused draft again would only be refused again, about thirty times a second.
    const bool refused = appliedDraft_ == draft_ && session.refusedWrites() > refusalsBeforeApply_;
    return !refused && !session.unappliedChanges(draft_).empty();
}

void SoundEditing::applyDraft() {
    ConfigSession& session = link().session;
    const std::uint64_t refusals = session.refusedWrites();
    if (session.apply(draft_, uptime())) {
        appliedDraft_ = draft_;
        refusalsBeforeApply_ = refusals;
        link().raiseSessionRevision();
    }
}

} // namespace veltoria
