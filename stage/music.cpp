/*
 * Plays the stage music from a script keyed to the frame number. Each call of UpdateMusic first
 * applies the volume to the playing stream, then lets the timeline run, which may leave a request
 * code, and finally carries that code out on currentMusic and clears it. A volume set by the
 * timeline is therefore heard one call later.
 */
#include "stage/music.h"

#include "platform/platform.h"
#include "stage/stage_scene.h"

namespace {

constexpr double kFadeStep = 1.0 / 12.0;  // 600 frames from 100 down to about 50

enum MusicRequest : std::int32_t {
    kMusicStop = 1,
    kMusicStage = 11,
    kMusicStageAlt = 12,
    kMusicBoss = 21,
    kMusicSwitch = 22,
    kMusicReplay1 = 61,
    kMusicReplay2 = 62,
};

// Codes 31 to 52 pick streams 4 to 9; nothing ever creates those streams.
int PlainStreamOf(std::int32_t code) {
    switch (code) {
        case 31: return 4;
        case 32: return 5;
        case 41: return 6;
        case 42: return 7;
        case 51: return 8;
        case 52: return 9;
        default: return -1;
    }
}

}  // namespace

MusicTimeline::MusicTimeline() : requestCode(0), volume(100.0f) {}

void MusicTimeline::Run(std::int32_t frame, std::int32_t stage) {
    if (stage == 1) {
        Stage1(frame);
    } else if (stage >= 2 && stage <= 5) {
        Silent();
    }
}

// The three steps share no frames: start at 60, fade from 3720 to 4320, boss music at 4380.
void MusicTimeline::Stage1(std::int32_t frame) {
    if (frame == 60) {
        requestCode = kMusicStage;
        return;
    }
    if (frame >= 3720 && frame <= 4320) {
        volume = static_cast<float>(static_cast<double>(volume) - kFadeStep);
        if (volume <= 0.0f) {
            volume = 0.0f;
        }
        if (frame == 4320) {
            // Full volume returns for the next stream. The stop is carried out in the same call,
            // before the volume is next applied, so the old music does not jump back up.
            volume = 100.0f;
            requestCode = kMusicStop;
        }
        return;
    }
    if (frame == 4380) {
        requestCode = kMusicBoss;
    }
}

// A stream is created on its first request and kept for the rest of the
// stage; a failed creation is retried by the next request.
void StageScene::StartMusic(int stream, const char* file) {
    if (musicStreams[stream] == kInvalidHandle) {
        musicStreams[stream] = PlatSound::CreateOggVorbisStreamFromFile(file);
    }
    // The previous stream is not stopped here; Stage1 asks for the stop 60 frames before the boss
    // music.
    currentMusic = musicStreams[stream];
    PlatSound::PlayLooped(currentMusic);
}

void StageScene::UpdateMusic() {
    if (PlatSound::IsPlaying(currentMusic)) {
        PlatSound::SetVolume(currentMusic, music.volume);
    }
    music.Run(status.Frame(), status.StageNumber());
    const std::int32_t code = music.requestCode;
    const int plain = PlainStreamOf(code);
    if (code == kMusicStage) {
        StartMusic(0, "ogg\\1-1.ogg");
    } else if (code == kMusicStageAlt) {
        StartMusic(1, "ogg\\2-1.ogg");
    } else if (code == kMusicBoss) {
        StartMusic(2, "ogg\\2-1.ogg");
    } else if (code == kMusicSwitch) {
        PlatSound::Stop(currentMusic);
        currentMusic = musicStreams[3];
        PlatSound::PlayLooped(currentMusic);
    } else if (plain >= 0) {
        currentMusic = musicStreams[plain];
        PlatSound::PlayLooped(currentMusic);
    } else if (code == kMusicReplay1 || code == kMusicReplay2) {
        PlatSound::PlayLooped(currentMusic);
    } else if (code == kMusicStop) {
        PlatSound::Stop(currentMusic);
    } else {
        // Code 0, no request, leaves here on most frames.
        return;
    }
    // Cleared so that a request acts once; otherwise the stream would be told to play again every
    // frame.
    music.requestCode = 0;
}
