#pragma once

#include "app/sound/param_controls.h"
#include "kit/sound/built_in_preset.h"
#include "tests/app/support/view_support.h"
#include "tests/support/temporary_folder.h"

#include <QWidget>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace veltoria::test {

/// The central model over a preset folder of its own, for the sound views.
struct SoundRig {
    TemporaryFolder folder{"veltoria-sound-view"};
    AppModelRig rig;

    explicit SoundRig(FakeVeltoInstrument::Setup setup = {}) : rig(std::move(setup)) {
        rig.baseFolder = folder.path();
    }

    AppModel& model() { return *rig.model; }
    SoundEditing& sound() { return rig.model->sound(); }
    DeviceLink& link() { return rig.model->link(); }
};

/// An instrument whose firmware has the settings pages `pages` allows: 1 for page 0 only, 2 for
/// pages 0 and 1, 3 for all.
inline FakeVeltoInstrument::Setup firmwareWithPages(int pages) {
    FakeVeltoInstrument::Setup setup;
    if (pages < 3) {
        setup.capabilities &= ~VeltoProtocol::capStrikes;
        setup.firmware = {0, 4, 0};
    }
    if (pages < 2) {
        setup.capabilities &= ~VeltoProtocol::capConfigPages;
        setup.firmware = {0, 3, 0};
    }
    return setup;
}

/// The stock sound of the built-in `id`.
inline const BuiltInPreset& stockSound(const std::string& id) {
    for (const BuiltInPreset& builtIn : BuiltInPreset::all()) {
        if (builtIn.id == id) {
            return builtIn;
        }
    }
    throw std::logic_error("no built-in " + id);
}

/// `config` with `values` stored over it.
inline DeviceConfig withValues(DeviceConfig config, std::initializer_list<ParamValue> values) {
    for (const auto& [param, value] : values) {
        config.set(param, value);
    }
    return config;
}

/// `config` with every value moved one step that the instrument takes.
inline DeviceConfig everyValueMoved(const DeviceConfig& config) {
    DeviceConfig moved = config;
    for (VeltoParam param : VeltoParams::allCases) {
        const int step = param == VeltoParam::strikeDirections ? 2 : 1;
        const int up = config[param] + step;
        moved.set(param, accepts(param, up) ? up : config[param] - step);
    }
    return moved;
}

/// The control under `root` shown with `label`; null when none is on screen.
template <class Control = ParamControl>
Control* controlLabelled(const QWidget& root, const QString& label) {
    for (Control* control : root.findChildren<Control*>()) {
        if (control->label() == label && control->isVisibleTo(&root)) {
            return control;
        }
    }
    return nullptr;
}

} // namespace veltoria::test
