#include "Ear.h"

#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"

#include <QtEndian>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace swtest {

namespace {

using Complex = std::complex<float>;

// Without the checks for infinities that std::complex's product makes.
inline Complex times(Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Loud enough to be the sound, not its lead-in or fade: about -40 dBFS,
// the recordings are spoken at about -17.
constexpr float kLoud = 300;
// The correlation's block; the longest recording (under half a second)
// leaves over half of it for the places tried.
constexpr int kBlock = 1 << 13;

void fft(std::vector<Complex>& a, bool inverse)
{
    const std::size_t n = a.size();
    // The roots of unity for every stage, once per size.
    static std::vector<Complex> roots;
    if (roots.size() != n / 2) {
        roots.resize(n / 2);
        for (std::size_t k = 0; k < n / 2; ++k)
            roots[k] = std::polar(1.0f, float(-2 * std::numbers::pi * double(k) / double(n)));
    }
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2, stride = n / len;
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < half; ++k) {
                const Complex w = inverse ? std::conj(roots[k * stride]) : roots[k * stride];
                const Complex u = a[i + k], v = times(a[i + k + half], w);
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
    }
    if (inverse)
        for (Complex& c : a)
            c /= float(n);
}

// A canonical PCM WAVE's samples at the ear's rate; empty for anything else.
std::vector<float> decodeWave(const QByteArray& b)
{
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE" || b.mid(36, 4) != "data")
        return {};
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    const int channels = qFromLittleEndian<quint16>(p + 22);
    const int rate = int(qFromLittleEndian<quint32>(p + 24));
    if (channels < 1 || rate <= 0 || qFromLittleEndian<quint16>(p + 34) != 16)
        return {};
    const auto* s = reinterpret_cast<const qint16*>(b.constData() + 44);
    return toEarRate(toMono(s, (b.size() - 44) / (2 * channels), channels), rate);
}

// The WAVE as the player hands it to the device: converted by SDL to
// 16-bit frames of CHANNELS at RATE; mono of those.
std::vector<float> asPlayed(const QByteArray& wave, int rate, int channels)
{
    SDL_AudioSpec wav{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(wave.constData(), int(wave.size())), 1, &wav, &buf, &len))
        return {};
    SDL_AudioCVT cvt{};
    const int needed = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, Uint8(channels), rate);
    std::vector<Uint8> data(std::size_t(len) * std::size_t(std::max(1, cvt.len_mult)));
    std::memcpy(data.data(), buf, len);
    SDL_FreeWAV(buf);
    if (needed < 0)
        return {};
    int size = int(len);
    if (needed > 0) {
        cvt.buf = data.data();
        cvt.len = int(len);
        if (SDL_ConvertAudio(&cvt) != 0)
            return {};
        size = cvt.len_cvt;
    }
    return toMono(reinterpret_cast<const qint16*>(data.data()), size / (2 * channels), channels);
}

} // namespace

std::vector<float> toMono(const qint16* frames, qsizetype count, int channels)
{
    count = std::max<qsizetype>(count, 0);
    std::vector<float> mono(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += frames[i * channels + c];
        mono[std::size_t(i)] = sum / float(channels);
    }
    return mono;
}

std::vector<float> toEarRate(const std::vector<float>& mono, int rate)
{
    const auto count = qsizetype(mono.size());
    // Recordings and captures alike end up in the same band, whatever the
    // player's conversion kept above it. A windowed sinc (Blackman, 16
    // periods of the slower rate each side), tabled finely once per rate.
    const double step = double(rate) / Ear::kRate;
    const double cutoff = 0.4 * Ear::kRate / rate;  // cycles per input sample
    const int half = int(std::ceil(16 * std::max(1.0, step)));
    constexpr int kFine = 256;
    static std::map<int, std::vector<float>> kernels;
    std::vector<float>& kernel = kernels[rate];
    if (kernel.empty()) {
        kernel.resize(std::size_t(2 * half * kFine + 2));
        for (std::size_t i = 0; i < kernel.size(); ++i) {
            const double d = double(i) / kFine - half;
            const double x = 2 * cutoff * d;
            const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double u = std::clamp((d + half) / (2.0 * half), 0.0, 1.0);
            const double window =
                0.42 - 0.5 * std::cos(2 * std::numbers::pi * u) + 0.08 * std::cos(4 * std::numbers::pi * u);
            kernel[i] = float(2 * cutoff * sinc * window);
        }
    }
    const auto out = std::size_t(double(count) / step);
    std::vector<float> y(out);
    for (std::size_t n = 0; n < out; ++n) {
        const double t = double(n) * step;
        const auto centre = qsizetype(std::floor(t));
        float acc = 0;
        for (qsizetype k = std::max<qsizetype>(0, centre - half + 1); k <= std::min(count - 1, centre + half); ++k) {
            const double at = (t - double(k) + half) * kFine;
            const auto i = std::size_t(at);
            const float f = float(at - double(i));
            acc += mono[std::size_t(k)] * (kernel[i] + f * (kernel[i + 1] - kernel[i]));
        }
        y[n] = acc;
    }
    return y;
}

Ear::Ear(const sw::ResourceStore& store, int rate, int channels)
    : rate_(rate), channels_(channels)
{
    // The recordings the chart's entries are spoken with, once each.
    const sw::KanaChart chart = sw::LoadData(store);
    QStringList names;
    for (int k = 1; k <= sw::kEntries; ++k)
        if (!chart.roma(k - 1).isEmpty() && !names.contains(sw::SoundName(chart, k)))
            names << sw::SoundName(chart, k);
    for (const QString& full : std::as_const(names)) {
        // The whole recording, its quiet lead-in and end too: a sound heard
        // within a longer one (u in ku) scores less for the other's sound
        // there.
        const QByteArray wave = store.load(full.section(u'/', 0, 0), full.section(u'/', 1));
        std::vector<float> core = decodeWave(wave);
        if (std::none_of(core.begin(), core.end(), [](float v) { return std::abs(v) > kLoud; }))
            continue;
        auto same = std::find_if(sounds_.begin(), sounds_.end(), [&](const Sound& o) { return o.core == core; });
        if (same != sounds_.end()) {
            same->names << full;
            continue;
        }
        double energy = 0;
        for (float v : core)
            energy += double(v) * v;
        longest_ = std::max(longest_, int(core.size()));
        sounds_.append(Sound{{full}, std::move(core), std::sqrt(energy), asPlayed(wave, rate, channels)});
    }
    for (const Sound& s : std::as_const(sounds_)) {
        std::vector<Complex> f(kBlock);
        std::copy(s.core.begin(), s.core.end(), f.begin());
        fft(f, false);
        for (Complex& c : f)
            c = std::conj(c);
        spectra_.push_back(std::move(f));
    }
}

QList<QStringList> Ear::groups() const
{
    QList<QStringList> g;
    for (const Sound& s : sounds_)
        if (s.names.size() > 1)
            g << s.names;
    return g;
}

double Ear::closeness(const Sound& sound, const std::vector<float>& x, qsizetype at) const
{
    // Frame by frame, so that a consonant counts as much as the vowel after
    // it: many syllables end in the same vowel of the same voice. A frame
    // sounding on one side only is as unlike as can be.
    const qsizetype frame = rate_ / 100;
    constexpr double kQuiet = 30;  // about -60 dBFS
    const auto len = qsizetype(sound.played.size());
    if (at < 0 || at + len > qsizetype(x.size()))
        return 0.0;
    double sum = 0;
    int frames = 0;
    for (qsizetype f = 0; f + frame <= len; f += frame) {
        double xr = 0, xx = 0, rr = 0;
        for (qsizetype i = f; i < f + frame; ++i) {
            const double a = x[std::size_t(at + i)], r = sound.played[std::size_t(i)];
            xr += a * r;
            xx += a * a;
            rr += r * r;
        }
        const double quiet = double(frame) * kQuiet * kQuiet;
        if (xx < quiet && rr < quiet)
            continue;
        ++frames;
        if (xx > 0 && rr > 0)
            sum += xr / std::sqrt(xx * rr);
    }
    return frames ? sum / frames : 0.0;
}

QList<Ear::Heard> Ear::listen(const QVector<qint16>& capture, qint64 from) const
{
    const qint64 frames = capture.size() / channels_;
    if (from < 0 || from >= frames || sounds_.isEmpty())
        return {};
    const std::vector<float> played = toMono(capture.constData() + from * channels_, frames - from, channels_);
    std::vector<float> x = toEarRate(played, rate_);
    // At the rough rate the capture may end a sample or two short of a
    // recording that is in it in whole; the close look decides.
    x.resize(x.size() + 8);
    const auto n = qsizetype(x.size());
    std::vector<double> energy(std::size_t(n) + 1, 0.0);  // running sum of squares
    for (qsizetype i = 0; i < n; ++i)
        energy[std::size_t(i) + 1] = energy[std::size_t(i)] + double(x[std::size_t(i)]) * x[std::size_t(i)];

    // First the whole recording's correlation at every place (by FFT, in
    // blocks): each sound's best place in every stretch of its own length
    // where it comes near, then how close it is there frame by frame.
    struct Place {
        int sound;
        qsizetype at;        // at the rough rate
        double score;
        qsizetype exact;     // at the capture's
    };
    std::vector<Place> near;
    const qsizetype step = kBlock - longest_ + 1;
    std::vector<Complex> block(kBlock), pair(kBlock);
    for (qsizetype b = 0; b + 1 < n; b += step) {
        std::fill(block.begin(), block.end(), Complex());
        for (qsizetype i = 0; i < kBlock && b + i < n; ++i)
            block[std::size_t(i)] = x[std::size_t(b + i)];
        fft(block, false);
        // Two sounds at once: both correlations are real, one comes back
        // as the real part and the other as the imaginary part.
        for (qsizetype s = 0; s < sounds_.size(); s += 2) {
            const bool two = s + 1 < sounds_.size();
            for (std::size_t k = 0; k < std::size_t(kBlock); ++k) {
                const Complex a = times(block[k], spectra_[std::size_t(s)][k]);
                const Complex b = two ? times(block[k], spectra_[std::size_t(s + 1)][k]) : Complex();
                pair[k] = Complex(a.real() - b.imag(), a.imag() + b.real());  // a + i b
            }
            fft(pair, true);
            for (int which = 0; which < (two ? 2 : 1); ++which) {
                const Sound& sound = sounds_[s + which];
                const auto len = qsizetype(sound.core.size());
                // Places whose whole window is in this block and in the capture.
                const qsizetype last = std::min(step, n - b - len + 1);
                double best = kNear;
                qsizetype bestAt = -1;
                for (qsizetype t = 0; t < last; ++t) {
                    const double e = energy[std::size_t(b + t + len)] - energy[std::size_t(b + t)];
                    const double c = which == 0 ? pair[std::size_t(t)].real() : pair[std::size_t(t)].imag();
                    // Near silence scores nothing, whatever its shape.
                    const double score = e < double(len) * kLoud * kLoud / 16 ? 0.0 : c / (sound.norm * std::sqrt(e));
                    if (score > best) {
                        best = score;
                        bestAt = b + t;
                    }
                    if (bestAt >= 0 && (t + 1 == last || (b + t + 1 - bestAt) >= len)) {
                        near.push_back({int(s + which), bestAt, 0.0, -1});
                        best = kNear;
                        bestAt = -1;
                    }
                }
            }
        }
    }
    // At the capture's rate the rough place is a few frames out.
    const qsizetype out = rate_ / kRate + 2;
    for (Place& p : near) {
        const qsizetype at = qsizetype(std::llround(double(p.at) * rate_ / kRate));
        for (qsizetype d = -out; d <= out; ++d) {
            const double score = closeness(sounds_[p.sound], played, at + d);
            if (score > p.score) {
                p.score = score;
                p.exact = at + d;
            }
        }
    }
    std::sort(near.begin(), near.end(), [](const Place& a, const Place& b) { return a.at < b.at; });

    // The earliest sure place, or the best one among those that overlap it;
    // then on past its end.
    QList<Heard> heard;
    qsizetype free = 0;
    const auto span = [this](const Place& p) { return p.at + qsizetype(sounds_[p.sound].core.size()); };
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (near[i].at < free || near[i].score < kSure)
            continue;
        const Place* pick = &near[i];
        for (std::size_t j = i + 1; j < near.size() && near[j].at < span(near[i]); ++j)
            if (near[j].score > pick->score)
                pick = &near[j];
        Heard h;
        h.names = sounds_[pick->sound].names;
        h.score = pick->score;
        for (const Place& p : near)
            if (p.sound != pick->sound && p.at < span(*pick) && span(p) > pick->at && p.score > h.next) {
                h.next = p.score;
                h.nextName = sounds_[p.sound].names.first();
            }
        h.endFrame = from + pick->exact + qint64(sounds_[pick->sound].played.size());
        heard << h;
        free = span(*pick);
    }
    return heard;
}

} // namespace swtest
