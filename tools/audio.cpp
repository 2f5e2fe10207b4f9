// Placeholder sounds: a short tone per effect number (pitch rising with the
// number), and for each music stream a few seconds of a tune that loops
// cleanly, encoded with libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "tools/assets.h"

namespace {

// Synthesises short decaying tones as 16-bit mono WAV files and looping eight-note tunes as Ogg
// Vorbis files. Samples travel as floats at the one rate kRate: EffectTone feeds Wav, Tune feeds
// EncodeOgg, and both byte buffers end in WriteFile. WriteEffects and WriteMusic drive these
// chains and stop at the first failure, leaving files already written in place. Inside EncodeOgg
// the libvorbis and libogg objects must be set up, fed, drained and cleared in a fixed order.
constexpr int kRate = 22050;
constexpr double kPi = 3.141592653589793;

using Assets::Put16;
using Assets::Put32;

// Builds the whole file in memory, a 44-byte header and then two bytes per sample. The data size
// is needed before the data is written, so it comes from the sample count: 3969 samples give 7938
// bytes.
std::vector<std::uint8_t> Wav(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size()) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the file's first eight bytes, so it is the other 36 header bytes
    // plus the data.
    Put32(&out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(&out, 16);
    Put16(&out, 1);  // PCM
    Put16(&out, 1);  // mono
    Put32(&out, kRate);
    // Bytes per second, followed by bytes per sample frame and bits per sample. These and
    // dataBytes must change together if the sample width or channel count does.
    Put32(&out, kRate * 2);
    Put16(&out, 2);
    Put16(&out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(&out, dataBytes);
    for (float s : samples) {
        // Clamping first keeps the product within -32000 to 32000, so narrowing to 16 bits cannot
        // wrap.
        const long v = std::lround(std::fmax(-1.0, std::fmin(1.0, s)) * 32000.0);
        // A negative value sign-extends when widened, so the mask drops the upper half: -1 becomes
        // 0xFFFF.
        Put16(&out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF);
    }
    return out;
}

// Equal temperament: 12 gives 880 Hz and -9 about 261.6 Hz. Dividing by 12.0 rather than 12 keeps
// the steps inside an octave.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Levels that leave headroom in the mix: a busy stage sounds the shot, a
// hit, an explosion, a bomb and an item at once over its music, and the
// mixer clips what passes full scale. Each effect peaks near a fifth of
// full scale and the music near a quarter.
constexpr double kEffectLevel = 0.16;
constexpr double kMusicLevel = 0.21;

// Effect n: a tone two semitones above effect n-1, with a quick decay.
std::vector<float> EffectTone(int n) {
    // Effect 0 sounds at about 261.6 Hz and effect 17, 25 semitones above A4, at about 1865 Hz.
    const double f = Note(-9 + 2 * n);
    const int count = kRate * 18 / 100;
    std::vector<float> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The 100-sample ramp starts the tone from silence without a click. The decay has fallen
        // to about 0.04 after 0.18 seconds, so the cut at the end is quiet too.
        const double attack = std::fmin(1.0, i / 100.0);
        const double envelope = attack * std::exp(-t * 18.0);
        const double square = std::sin(2 * kPi * f * t) + 0.3 * std::sin(6 * kPi * f * t);
        s[static_cast<std::size_t>(i)] = static_cast<float>(kEffectLevel * envelope * square);
    }
    return s;
}

// A tune of eight quarter-second notes, each ending at a zero of its sine so
// the loop point does not click.
std::vector<float> Tune(const int (&notes)[8]) {
    // Integer division gives 5512 samples a note, so two passes over eight notes make 88192
    // samples, about four seconds.
    const int perNote = kRate / 4;
    std::vector<float> s(static_cast<std::size_t>(perNote) * 8 * 2);
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (int k = 0; k < 8; ++k) {
            const double f = Note(notes[k]);
            for (int i = 0; i < perNote; ++i) {
                const double t = static_cast<double>(i) / kRate;
                // Each note rises from 0 over 200 samples and falls to 1/200 of its level at its
                // last sample, whatever the phase of the sine. This keeps the joins between notes
                // and at the loop point quiet.
                const double envelope = std::fmin(1.0, i / 200.0) * std::fmin(1.0, (perNote - i) / 200.0);
                const double v =
                    kMusicLevel * envelope * (std::sin(2 * kPi * f * t) + 0.25 * std::sin(4 * kPi * f * t));
                s[static_cast<std::size_t>((repeat * 8 + k) * perNote + i)] = static_cast<float>(v);
            }
        }
    }
    return s;
}

// A page only points into memory owned by the stream, so its bytes must be copied before the next
// libogg call on that stream.
void Append(std::vector<std::uint8_t>* out, const ogg_page& page) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// Appends to out without clearing it. If the encoder rejects the settings, it returns false and
// leaves out untouched.
bool EncodeOgg(const std::vector<float>& samples, int serial, std::vector<std::uint8_t>* out) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "stg_assets");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three header packets out now, so the audio packets start on a fresh page
    // as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        Append(out, page);
    }
    std::size_t at = 0;
    bool done = false;
    while (!done) {
        // 88192 samples go in as 86 chunks of 1024 and one of 128; the next pass gets 0, which
        // tells the encoder that the stream has ended.
        const std::size_t chunk = std::min<std::size_t>(1024, samples.size() - at);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i) {
                buffer[0][i] = samples[at + i];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            at += chunk;
        }
        // Each write may complete several blocks or none, and a block may yield several packets,
        // so every level is drained before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page) != 0) {
                        done = true;
                    }
                }
            }
        }
        if (chunk == 0) {
            // pageout holds back a page that is not yet full, so the remainder is flushed once the
            // input is finished.
            while (ogg_stream_flush(&stream, &page) != 0) {
                Append(out, page);
            }
            done = true;
        }
    }
    // Cleared in reverse order of dependence: the block uses the dsp state, and the dsp state uses
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

struct Track {
    const char* file;
    // Semitones from A4, the unit Note takes; Tune accepts arrays of exactly eight.
    int notes[8];
};

const Track kTracks[] = {
    {"ogg/title.ogg", {0, 4, 7, 12, 7, 4, 0, -5}},
    {"ogg/charasele.ogg", {2, 5, 9, 5, 2, 5, 9, 14}},
    {"ogg/1-1.ogg", {-5, -1, 2, 7, 2, -1, -5, -8}},
    {"ogg/2-1.ogg", {-3, 0, 4, 9, 4, 0, -3, -7}},
    {"ogg/sr.ogg", {7, 4, 0, 4, 7, 12, 16, 12}},
};

}  // namespace

namespace Assets {

bool WriteEffects(const std::string& folder) {
    for (int n = 0; n < 18; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "/snd%02d.wav", n);
        if (!WriteFile(folder + name, Wav(EffectTone(n)))) {
            return false;
        }
    }
    return true;
}

bool WriteMusic(const std::string& folder) {
    int serial = 1;
    for (const Track& track : kTracks) {
        // A fresh buffer for each track, because EncodeOgg appends.
        std::vector<std::uint8_t> bytes;
        if (!EncodeOgg(Tune(track.notes), serial++, &bytes)) {
            std::fprintf(stderr, "stg_assets: the Vorbis encoder failed for %s\n", track.file);
            return false;
        }
        if (!WriteFile(folder + "/" + track.file, bytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace Assets
