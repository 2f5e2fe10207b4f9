// Sound handles over the device's effects and streams, each with its own
// volume.
#include <cmath>

#include "platform/core/core_internal.h"

using namespace CoreInternal;

namespace {

// The create and release log lines and the shutdown list share this wording, so one handle can be
// followed through all of them.
std::string Describe(PlatHandle h, const Sound& sound) {
    return std::string(sound.stream ? "music stream " : "sound effect ") + std::to_string(h) + " " +
           Shown(sound.name.c_str());
}

// Both loaders end here. The cheap checks run first, and each failure logs its own reason and
// returns kInvalidHandle. A handle is added only once the device sound exists, so a failed load
// leaves nothing to release.
PlatHandle Create(const char* file, bool stream) {
    const char* what = stream ? "music stream " : "sound effect ";
    if (file == nullptr) {
        Core::LogLine("fail", std::string(what) + "without a file name");
        return kInvalidHandle;
    }
    std::string path;
    // The later checks and the device use the resolved path; the log lines keep the name as the
    // caller gave it.
    if (!Core::ResolveGamePath(file, &path)) {
        Core::LogLine("fail", what + Shown(file) + ": not a file name inside the program's folder");
        return kInvalidHandle;
    }
    // Without audio output no file is read: the file may be fine, so the
    // log says what is missing.
    if (!Device::AudioAvailable()) {
        Core::LogLine("fail", what + Shown(file) + ": not loaded, no audio output");
        return kInvalidHandle;
    }
    // Effects need no decoder, so they still load where Ogg Vorbis is missing.
    if (stream && !Device::OggAvailable()) {
        Core::LogLine("fail", what + Shown(file) + ": no Ogg Vorbis decoder");
        return kInvalidHandle;
    }
    // The decoders would wait for ever on a FIFO named like a sound.
    if (!IsRegularFile(path)) {
        Core::LogLine("fail", what + Shown(file) + ": missing, or not a regular file");
        return kInvalidHandle;
    }
    // Device ids are separate from handles: here 0 means failure, while a failed handle is
    // kInvalidHandle.
    const std::uint32_t device = stream ? Device::CreateStream(path.c_str()) : Device::CreateEffect(path.c_str());
    if (device == 0) {
        Core::LogLine("fail", what + Shown(file) + ": missing or damaged file");
        return kInvalidHandle;
    }
    Sound sound;
    // SoundHandleOf compares against this, so it holds the caller's spelling and not the resolved
    // path.
    sound.name = file;
    sound.device = device;
    sound.stream = stream;
    // Nothing is shared by name: loading one file twice gives two handles, each with its own
    // device sound.
    const PlatHandle h = S().sounds.Add(sound);
    Core::LogLine("create", Describe(h, sound));
    if (ShowingStartupSteps()) {
        StartupStep("loaded " + Shown(file));
    }
    return h;
}

Sound* Find(PlatHandle h) { return S().sounds.Find(h); }

}  // namespace

namespace CoreInternal {

// Returns a line for each sound that was still alive. The text is built before Remove because it
// reads the sound's entry.
std::vector<std::string> ShutdownSounds() {
    State& s = S();
    std::vector<std::string> freed;
    for (PlatHandle h : s.sounds.Live()) {
        Sound* sound = s.sounds.Find(h);
        freed.push_back(Describe(h, *sound));
        Device::StopSound(sound->device);
        Device::DestroySound(sound->device);
        s.sounds.Remove(h);
    }
    return freed;
}

}  // namespace CoreInternal

namespace Core {

int LiveSounds() { return S().sounds.LiveCount(); }
int LiveSurfaces() { return S().surfaces.LiveCount(); }

// Compares the names byte for byte. If a file was loaded more than once, the first match in the
// order of Live() is returned.
std::uint32_t SoundHandleOf(const char* cp932File) {
    if (cp932File == nullptr) {
        return kInvalidHandle;
    }
    for (PlatHandle h : S().sounds.Live()) {
        if (S().sounds.Find(h)->name == cp932File) {
            return h;
        }
    }
    return kInvalidHandle;
}

// An unknown handle gives 0, the value that also stands for a failed device sound.
std::uint32_t DeviceSoundOf(std::uint32_t sound) {
    const Sound* s = S().sounds.Find(sound);
    return s == nullptr ? 0 : s->device;
}

}  // namespace Core

namespace PlatSound {

// The library name is only logged; the answer depends on the device alone. The failure line tells
// a missing decoder from missing audio output.
bool LoadOggPlayer(const char* library) {
    NoteWithText("PlatSound::LoadOggPlayer", kInvalidHandle, library);
    const bool ok = Device::OggAvailable();
    if (!ok) {
        Core::LogLine("fail", "Ogg player " + Shown(library) +
                                  (Device::AudioAvailable() ? ": no Ogg Vorbis decoder" : ": no audio output"));
    }
    return ok;
}

PlatHandle CreateFromFile(const char* wavFile) {
    NoteWithText("PlatSound::CreateFromFile", kInvalidHandle, wavFile);
    return Create(wavFile, false);
}

PlatHandle CreateOggVorbisStreamFromFile(const char* oggFile) {
    NoteWithText("PlatSound::CreateOggVorbisStreamFromFile", kInvalidHandle, oggFile);
    return Create(oggFile, true);
}

void Play(PlatHandle sound) {
    Note("PlatSound::Play", sound);
    if (Sound* s = Find(sound)) {
        // The volume goes first, so the sound starts at this handle's own level. SetVolume may
        // have been called long before.
        Device::SetSoundVolume(s->device, s->volume);
        Device::PlaySound(s->device, false);
    }
}

void PlayLooped(PlatHandle sound) {
    Note("PlatSound::PlayLooped", sound);
    if (Sound* s = Find(sound)) {
        Device::SetSoundVolume(s->device, s->volume);
        Device::PlaySound(s->device, true);
    }
}

void Stop(PlatHandle sound) {
    Note("PlatSound::Stop", sound);
    if (Sound* s = Find(sound)) {
        Device::StopSound(s->device);
    }
}

bool IsPlaying(PlatHandle sound) {
    Note("PlatSound::IsPlaying", sound);
    Sound* s = Find(sound);
    return s != nullptr && Device::SoundPlaying(s->device);
}

void SetVolume(PlatHandle sound, float volume) {
    Note("PlatSound::SetVolume", sound, volume);
    Sound* s = Find(sound);
    if (s == nullptr) {
        return;
    }
    if (std::isnan(volume)) {
        volume = 0.0f;
    }
    // Clamps to 0 to 100: 150 becomes 100 and -5 becomes 0. The value is stored for the next Play
    // and also sent at once, so a sound already playing changes too.
    s->volume = std::fmin(100.0f, std::fmax(0.0f, volume));
    Device::SetSoundVolume(s->device, s->volume);
}

// An unknown handle is ignored without a log line.
void Release(PlatHandle sound) {
    Note("PlatSound::Release", sound);
    State& st = S();
    Sound* s = st.sounds.Find(sound);
    if (s == nullptr) {
        return;
    }
    // The log line and both device calls read the entry through s, so Remove has to come last.
    Core::LogLine("release", Describe(sound, *s));
    Device::StopSound(s->device);
    Device::DestroySound(s->device);
    st.sounds.Remove(sound);
}

}  // namespace PlatSound
