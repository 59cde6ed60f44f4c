// Trains the Zinnia kana model from the shipped KanjiVG strokes:
//   sw_train_kana OUT.model [--seed N] [--samples N]
// Each kana gets its template and N varied samples (careful, everyday and
// hasty hands in turn), drawn from a generator seeded by the seed and the
// kana, so the same seed gives the same model byte for byte.
#include "handwriting/KanaRecognizer.h"
#include "handwriting/KanaStrokes.h"
#include "handwriting/Variation.h"

#include <QCoreApplication>
#include <QFile>

#include <zinnia.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace sw;

namespace {

zinnia_character_t* toCharacter(const QString& label, const Strokes& strokes)
{
    zinnia_character_t* c = zinnia_character_new();
    const QByteArray value = label.toUtf8();
    zinnia_character_set_value(c, value.constData());
    zinnia_character_set_width(c, 1000);
    zinnia_character_set_height(c, 1000);
    for (qsizetype i = 0; i < strokes.size(); ++i)
        for (const QPointF& p : strokes[i])
            zinnia_character_add(c, size_t(i), int(std::lround(std::clamp(p.x(), 0.0, 1.0) * 1000)),
                                 int(std::lround(std::clamp(p.y(), 0.0, 1.0) * 1000)));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.model [--seed N] [--samples N]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    unsigned long long seed = 1;
    int samples = 24;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seed"))
            seed = std::stoull(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--samples"))
            samples = std::stoi(argv[i + 1]);
    }

    const Variation levels[] = {CarefulHand(), EverydayHand(), HastyHand()};
    zinnia_trainer_t* trainer = zinnia_trainer_new();
    const QStringList kana = KanaWithStrokes();
    for (const QString& k : kana) {
        const Strokes tmpl = KanaStrokes(k);
        SeededRandom random(seed * 0x10001ull + k[0].unicode());
        for (int n = 0; n <= samples; ++n) {
            zinnia_character_t* c = toCharacter(ModelLabel(k), n == 0 ? tmpl : Vary(tmpl, levels[n % 3], random));
            zinnia_trainer_add(trainer, c);
            zinnia_character_destroy(c);
        }
    }
    // Zinnia reports every kana's progress on stdout; the build log wants none of it.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const bool ok = zinnia_trainer_train(trainer, out.c_str());
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", argv[0], zinnia_trainer_strerror(trainer));
    zinnia_trainer_destroy(trainer);
    // Zinnia leaves its text form beside the model; only the model is wanted.
    QFile::remove(QString::fromStdString(out + ".txt"));
    if (ok)
        std::printf("%lld kana, %d samples each\n", static_cast<long long>(kana.size()), samples + 1);
    return ok ? 0 : 1;
}
