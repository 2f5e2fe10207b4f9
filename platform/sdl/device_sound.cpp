// Effects and music through SDL_mixer. An effect is a decoded chunk with a
// channel of its own, so different effects overlap and a Play restarts it.
// A music stream is one Mix_Music per handle, decoded while it plays: only
// one stream sounds at a time (playing one stops the other), and since the
// music volume is global, a handle's own volume is applied when it plays.
#include <SDL_mixer.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// One slot of gSounds. A living slot has either chunk or music set, and the functions below tell
// an effect from a stream by whether chunk is null. A stream keeps channel -1, so FreeChannel
// passes over it.
struct Sound {
    bool alive = false;
    Mix_Chunk* chunk = nullptr;  // effect
    Mix_Music* music = nullptr;  // stream
    int channel = -1;
    int volume = MIX_MAX_VOLUME;
    std::string path;           // for the log
    bool playFailed = false;    // a damaged stream is reported once, not at every play
};

bool gAudioOpen = false;
bool gOgg = false;
std::vector<Sound> gSounds;        // device id - 1
std::uint32_t gCurrentMusic = 0;  // the stream that owns the music, 0 none
int gChannelsInUse = 0;

// Id 0, an id past the end and the id of a destroyed sound give null, which the callers take as
// nothing to do. The pointer goes into the vector, so it must not be held across a Keep, which may
// move the slots.
Sound* Find(std::uint32_t id) {
    if (id == 0 || id > gSounds.size() || !gSounds[id - 1].alive) {
        return nullptr;
    }
    return &gSounds[id - 1];
}

// Fills the first dead slot before growing, so the ids of living sounds stay put: with 1, 2 and 3
// given out and 2 destroyed, the next sound gets 2. The id is the index plus one, which leaves 0
// to mean failure.
std::uint32_t Keep(const Sound& sound) {
    for (std::size_t i = 0; i < gSounds.size(); ++i) {
        if (!gSounds[i].alive) {
            gSounds[i] = sound;
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    gSounds.push_back(sound);
    return static_cast<std::uint32_t>(gSounds.size());
}

// Lowest channel no effect holds.
int FreeChannel() {
    // One entry more than the channels in use, so the last one stays false and the search below
    // needs no bounds check. With channels 0 to 2 held there are four entries, the search ends at
    // 3 and the count becomes 4.
    std::vector<bool> used(static_cast<std::size_t>(gChannelsInUse) + 1, false);
    for (const Sound& s : gSounds) {
        if (s.alive && s.channel >= 0 && s.channel < static_cast<int>(used.size())) {
            used[static_cast<std::size_t>(s.channel)] = true;
        }
    }
    int channel = 0;
    while (used[static_cast<std::size_t>(channel)]) {
        ++channel;
    }
    if (channel >= gChannelsInUse) {
        gChannelsInUse = channel + 1;
        // Asking for -1 only returns the count. The 33rd effect outgrows the 32 channels of
        // StartSound and makes it 41, so the next eight need no further call.
        if (Mix_AllocateChannels(-1) < gChannelsInUse) {
            Mix_AllocateChannels(gChannelsInUse + 8);
        }
    }
    return channel;
}

// Maps 0..100 to the mixer's 0..128, rounded to the nearest step: 50 gives 64.
int MixerVolume(float volume0to100) {
    float v = volume0to100;
    // Written as a negation so that NaN becomes 0 too; it would pass a plain v < 0 test and has no
    // defined conversion to int.
    if (!(v > 0.0f)) {
        v = 0.0f;
    }
    if (v > 100.0f) {
        v = 100.0f;
    }
    return static_cast<int>(v * MIX_MAX_VOLUME / 100.0f + 0.5f);
}

bool Readable(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        SdlInternal::Warn("cannot open the sound file", path);
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace

namespace SdlInternal {

// A failure here does not stop the game: gAudioOpen stays false, the Create functions return 0,
// and the other calls ignore that id.
void StartSound() {
    gOgg = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Warn("no audio", SDL_GetError());
        return;
    }
    // Without the Ogg decoder only CreateStream refuses; effects still load and play.
    gOgg = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Warn("cannot open the audio device", Mix_GetError());
        Mix_Quit();
        gOgg = false;
        return;
    }
    gAudioOpen = true;
    Mix_AllocateChannels(32);
    gChannelsInUse = 0;
}

void StopSound() {
    if (gAudioOpen) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    // Chunks and streams are freed while the mixer is still open, so this comes before
    // Mix_CloseAudio. DestroySound blanks a slot without removing it, so the indices hold during
    // the loop.
    for (std::size_t i = 0; i < gSounds.size(); ++i) {
        Device::DestroySound(static_cast<std::uint32_t>(i + 1));
    }
    gSounds.clear();
    gCurrentMusic = 0;
    if (gAudioOpen) {
        Mix_CloseAudio();
        Mix_Quit();
        gAudioOpen = false;
    }
    gOgg = false;
}

void PauseSound(bool paused) {
    if (!gAudioOpen) {
        return;
    }
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

}  // namespace SdlInternal

namespace Device {

bool AudioAvailable() {
    return gAudioOpen;
}

bool OggAvailable() {
    return gOgg;
}

std::uint32_t CreateEffect(const char* path) {
    if (!gAudioOpen || path == nullptr || !Readable(path)) {
        return 0;
    }
    Sound s;
    s.chunk = Mix_LoadWAV(path);
    if (s.chunk == nullptr) {
        SdlInternal::Warn("not a sound file", Mix_GetError());
        return 0;
    }
    s.alive = true;
    // Taken only once the file has loaded, so a bad file uses up no channel. Keep must follow
    // before the next FreeChannel, which sees only channels held in gSounds.
    s.channel = FreeChannel();
    return Keep(s);
}

std::uint32_t CreateStream(const char* path) {
    if (!gAudioOpen || !gOgg || path == nullptr || !Readable(path)) {
        return 0;
    }
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    Sound s;
    s.path = path;
    // The final 1 hands the file to SDL_mixer, which closes it even when loading fails.
    s.music = Mix_LoadMUSType_RW(file, MUS_OGG, 1);
    if (s.music == nullptr) {
        SdlInternal::Warn("not an Ogg Vorbis stream", Mix_GetError());
        return 0;
    }
    s.alive = true;
    return Keep(s);
}

void PlaySound(std::uint32_t sound, bool looped) {
    Sound* s = Find(sound);
    if (s == nullptr) {
        return;
    }
    if (s->chunk != nullptr) {
        // A channel keeps its volume after its effect is gone, so a new effect on a reused channel
        // must set its own.
        Mix_Volume(s->channel, s->volume);
        Mix_PlayChannel(s->channel, s->chunk, looped ? -1 : 0);
        return;
    }
    Mix_VolumeMusic(s->volume);
    if (Mix_PlayMusic(s->music, looped ? -1 : 0) == 0) {
        gCurrentMusic = sound;
    } else if (!s->playFailed) {
        s->playFailed = true;
        SdlInternal::Warn("cannot play the stream", (s->path + ": " + Mix_GetError()).c_str());
    }
}

void StopSound(std::uint32_t sound) {
    Sound* s = Find(sound);
    if (s == nullptr) {
        return;
    }
    if (s->chunk != nullptr) {
        Mix_HaltChannel(s->channel);
    } else if (gCurrentMusic == sound) {
        Mix_HaltMusic();
        gCurrentMusic = 0;
    }
}

// A paused channel or stream still counts as playing, so the answer does not change when
// PauseSound silences the game.
bool SoundPlaying(std::uint32_t sound) {
    Sound* s = Find(sound);
    if (s == nullptr) {
        return false;
    }
    if (s->chunk != nullptr) {
        return Mix_Playing(s->channel) != 0 && Mix_GetChunk(s->channel) == s->chunk;
    }
    return gCurrentMusic == sound && Mix_PlayingMusic() != 0;
}

void SetSoundVolume(std::uint32_t sound, float volume0to100) {
    Sound* s = Find(sound);
    if (s == nullptr) {
        return;
    }
    s->volume = MixerVolume(volume0to100);
    if (s->chunk != nullptr) {
        // A stream that does not own the music only stores its volume; setting it here would
        // change the stream that is sounding.
        Mix_Volume(s->channel, s->volume);
    } else if (gCurrentMusic == sound) {
        Mix_VolumeMusic(s->volume);
    }
}

void DestroySound(std::uint32_t sound) {
    Sound* s = Find(sound);
    if (s == nullptr) {
        return;
    }
    if (s->chunk != nullptr) {
        // The mixer reads the chunk while the channel plays, so the channel is halted before the
        // memory goes.
        Mix_HaltChannel(s->channel);
        Mix_FreeChunk(s->chunk);
    }
    if (s->music != nullptr) {
        if (gCurrentMusic == sound) {
            Mix_HaltMusic();
            gCurrentMusic = 0;
        }
        Mix_FreeMusic(s->music);
    }
    *s = Sound{};
}

}  // namespace Device
