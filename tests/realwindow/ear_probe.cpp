// Listens to a capture of the program's sound output, as SDL's disk driver
// writes it (the player's device format), from a frame on:
//
//   ear_probe CAPTURE FROM
//
// Prints the first syllable heard in whole there: "end F" (the capture frame
// just after it), "score S N" (its score and the best other sound's), then
// "entry K HIRA KATA" for each chart entry spoken with that recording
// (several for homophones). Exits with 1 while none is heard in whole yet.
#include "Ear.h"
#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"
#include "sound/SdlWavePlayer.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace sw;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ear_probe CAPTURE FROM\n");
        return 2;
    }
    constexpr int channels = SdlWavePlayer::kChannels;
    const qint64 from = QByteArray(argv[2]).toLongLong();
    QFile f(QFile::decodeName(argv[1]));
    if (!f.open(QIODevice::ReadOnly))
        return 1;  // not written yet
    QByteArray raw = f.readAll();
    raw.truncate(raw.size() - raw.size() % (2 * channels));  // a frame being written
    QVector<qint16> capture(raw.size() / 2);
    std::memcpy(capture.data(), raw.constData(), std::size_t(raw.size()));

    // A recording ends in over 30 ms of quiet: until the capture ends in
    // quiet after a sound, none is in it in whole (and the ear's work is
    // spared while the program speaks).
    constexpr int kLoud = 300;
    const qint64 frames = capture.size() / channels, quiet = SdlWavePlayer::kFrequency / 40;
    const auto loud = [&](qint64 f) { return std::abs(int(capture[f * channels])) > kLoud; };
    qint64 at = frames;
    while (at > from && frames - at < quiet && !loud(at - 1))
        --at;
    if (frames - at < quiet)
        return 1;
    while (at > from && !loud(at - 1))
        --at;
    if (at == from)
        return 1;

    const swtest::Ear ear(EmbeddedResources::instance(), SdlWavePlayer::kFrequency, channels);
    const QList<swtest::Ear::Heard> heard = ear.listen(capture, from);
    if (heard.isEmpty())
        return 1;
    const swtest::Ear::Heard& h = heard.first();
    std::printf("end %lld\nscore %.4f %.4f\n", static_cast<long long>(h.endFrame), h.score, h.next);
    const KanaChart chart = LoadData(EmbeddedResources::instance());
    for (int k = 1; k <= kEntries; ++k)
        if (!chart.roma(k - 1).isEmpty() && h.names.contains(SoundName(chart, k)))
            std::printf("entry %d %s %s\n", k, qPrintable(chart.hira(k - 1)), qPrintable(chart.kata(k - 1)));
    return 0;
}
