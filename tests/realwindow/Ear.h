// Names the syllables heard in a capture of the program's sound output: the
// program's own spoken recordings are looked for in it by normalised
// cross-correlation, as a listener would match a sound against the ones he
// knows. Recordings that are the same samples (homophones) are one sound
// with all their names.
//
// The recordings are first found roughly, at 8 kHz (below 3.2 kHz), then
// compared closely with the capture as SDL's converter (the
// player's) brings them to the device's format: the one played scores 1,
// every other one less, also one that differs only in a quiet consonant.
#pragma once
#include <QList>
#include <QStringList>
#include <QVector>

#include <complex>
#include <vector>

namespace sw {
class ResourceStore;
}

namespace swtest {

class Ear {
public:
    // The rough rate; recordings and capture are brought to it first.
    static constexpr int kRate = 8000;
    // A recording is heard where it scores this much, compared closely. The
    // device gets SDL's conversion unchanged: the one played scores 1, the
    // closest other one (to for tyo) under 0.99.
    static constexpr double kSure = 0.999;
    // Whole recordings this alike at the rough rate are compared closely.
    static constexpr double kNear = 0.8;

    struct Heard {
        QStringList names;    // "WAV-TAB1/O", "WAV-TAB1/(W)O": one sound
        double score = 0;
        double next = 0;      // best score of any other sound at that place
        QString nextName;     // and that sound
        qint64 endFrame = 0;  // capture frame just after the recording
    };

    // The recordings the chart's entries are spoken with, for a capture of
    // interleaved 16-bit frames of CHANNELS at RATE.
    Ear(const sw::ResourceStore& store, int rate, int channels);

    // The sounds heard in whole in CAPTURE from frame FROM on, in the order
    // they were played.
    QList<Heard> listen(const QVector<qint16>& capture, qint64 from = 0) const;

    qsizetype sounds() const { return sounds_.size(); }
    QList<QStringList> groups() const;

private:
    struct Sound {
        QStringList names;
        std::vector<float> core;    // at kRate
        double norm = 0;
        std::vector<float> played;  // through SDL's converter, at the capture's rate
    };
    double closeness(const Sound& sound, const std::vector<float>& x, qsizetype at) const;
    int rate_;
    int channels_;
    QList<Sound> sounds_;
    int longest_ = 0;
    // Each pair of sounds' spectra at the block size, for the correlation.
    std::vector<std::vector<std::complex<float>>> spectra_;
};

// The channels' mean of interleaved 16-bit frames.
std::vector<float> toMono(const qint16* frames, qsizetype count, int channels);
// Mono samples at RATE brought to Ear::kRate (windowed-sinc low pass).
std::vector<float> toEarRate(const std::vector<float>& mono, int rate);

} // namespace swtest
