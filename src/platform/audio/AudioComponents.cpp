// The component types of this folder that scene files may name.
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/script/Registry.h"

namespace sl {

// "rolloffMode": "Linear" or "Logarithmic" (or 1 / 0).
template <>
struct FieldCodec<AudioRolloffMode> {
    // A number must equal 0 or 1 exactly: 1 gives Linear, 0 gives Logarithmic, while 0.5, 2 or
    // "linear" in lower case ends at the error. `out` is written only on success, so after a
    // failure the field keeps the value it had.
    static bool Read(const Value& v, AudioRolloffMode& out, LoadContext&, std::string& err) {
        if (v.isString() && (v.asString() == "Linear" || v.asString() == "Logarithmic")) {
            out = v.asString() == "Linear" ? AudioRolloffMode::Linear : AudioRolloffMode::Logarithmic;
            return true;
        }
        if (v.isNumber() && (v.asNumber() == 0 || v.asNumber() == 1)) {
            out = v.asNumber() == 1 ? AudioRolloffMode::Linear : AudioRolloffMode::Logarithmic;
            return true;
        }
        err = "expected \"Linear\" or \"Logarithmic\"";
        return false;
    }
    // Saves the name, never the number: a scene that was loaded with 1 is written back as
    // "Linear", which Read accepts again.
    static Value Write(AudioRolloffMode m, const SaveContext&) {
        return m == AudioRolloffMode::Linear ? "Linear" : "Logarithmic";
    }
};

namespace {

// The playing state (voices, pause flag, position) is not listed as fields; the four methods below
// act on it instead.
void DescribeSource(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("rolloffMode", &AudioSource::rolloffMode)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    t.method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop)
        .method("Pause", &AudioSource::Pause)
        .method("UnPause", &AudioSource::UnPause);
}

}  // namespace

void RegisterAudioComponents() {
    // The builder works on the TypeInfo that Register returns, so the type is registered first and
    // described second. AudioListener gets no builder: its pause and volume are static, not values
    // of one component.
    TypeInfo& source = Registry::Register<AudioSource>("AudioSource");
    TypeBuilder<AudioSource> b(source);
    DescribeSource(b);
    Registry::Register<AudioListener>("AudioListener");
}

}  // namespace sl
