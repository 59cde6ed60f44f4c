// Accuracy and speed of the kana recogniser on synthetic samples the model
// was not trained on (other seeds), per script and per hand:
//   bench_handwriting [samples per kana]
// top-1: the kana's class (へ and ヘ share one) is the first of all; in
// script: the first candidate of the asked script (the answer rule's
// reading); top-3: among the first three classes; strokes: the stroke check passes them as the kana;
// judged: the whole answer rule; wrong ok: a sample judged right when
// another kana of its script is asked (not its small or full-size form).
// Most confused: asked -> read within the script.
#include "handwriting/KanaModel.h"
#include "handwriting/KanaRecognizer.h"
#include "handwriting/Variation.h"
#include "handwriting/WritingAnswer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace sw;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    KanaRecognizer recognizer;
    if (!recognizer.open(ShippedKanaModel())) {
        std::fprintf(stderr, "no model: %s\n", qPrintable(recognizer.error()));
        return 1;
    }
    std::printf("model: %lld bytes\n", static_cast<long long>(ShippedKanaModel().size()));
    const QStringList kana = KanaWithStrokes();
    struct Level {
        const char* name;
        Variation v;
    } levels[] = {{"careful", CarefulHand()}, {"everyday", EverydayHand()}, {"hasty", HastyHand()}};
    const struct {
        const char* name;
        KanaScript script;
    } scripts[] = {{"Hiragana", KanaScript::Hiragana}, {"Katakana", KanaScript::Katakana}};

    std::printf("%-9s %-9s %6s %7s %9s %7s %8s %8s %9s %6s\n", "hand", "script", "n", "top-1", "in script", "top-3",
                "strokes", "judged", "wrong ok", "ms");
    for (const Level& level : levels) {
        for (const auto& script : scripts) {
            QStringList own;
            for (const QString& k : kana)
                if (ScriptOf(k) == script.script)
                    own.append(k);
            int n = 0, top1 = 0, inScript = 0, top3 = 0, judged = 0, wrongOk = 0, strokesOk = 0;
            qint64 nanos = 0;
            std::map<std::pair<QString, QString>, int> confused;
            QStringList accepted;
            SeededRandom pick(77);
            for (const QString& k : own) {
                const Strokes tmpl = KanaStrokes(k);
                // 1000003 and up: seeds the training never uses.
                SeededRandom random(1000003ull * (&level - levels + 1) + k[0].unicode());
                for (int s = 0; s < samples; ++s) {
                    const Strokes drawn = Vary(tmpl, level.v, random);
                    QElapsedTimer t;
                    t.start();
                    const QList<Candidate> c = recognizer.classify(drawn);
                    nanos += t.nsecsElapsed();
                    ++n;
                    QStringList classes;  // a shared shape's kana stand in one class
                    for (const Candidate& one : c)
                        if (classes.isEmpty() || classes.back() != ModelLabel(one.kana))
                            classes.append(ModelLabel(one.kana));
                    if (!classes.isEmpty() && classes[0] == ModelLabel(k))
                        ++top1;
                    if (classes.mid(0, 3).contains(ModelLabel(k)))
                        ++top3;
                    const WritingAnswer a = JudgeWriting(recognizer, k, drawn);
                    if (a.recognised == k)
                        ++inScript;
                    else
                        ++confused[{k, a.recognised}];
                    if (a.right)
                        ++judged;
                    if (a.check.matches())
                        ++strokesOk;
                    QString other = own[int(pick.next() % quint64(own.size()))];
                    if (other != k && other != SizePartner(k) && JudgeWriting(recognizer, other, drawn).right) {
                        ++wrongOk;
                        accepted.append(QStringLiteral("%1 as %2").arg(k, other));
                    }
                }
            }
            std::printf("%-9s %-9s %6d %6.1f%% %8.1f%% %6.1f%% %7.1f%% %7.1f%% %8.2f%% %6.3f\n", level.name, script.name, n,
                        100.0 * top1 / n, 100.0 * inScript / n, 100.0 * top3 / n, 100.0 * strokesOk / n, 100.0 * judged / n,
                        100.0 * wrongOk / n, nanos / 1e6 / n);
            std::vector<std::pair<int, std::pair<QString, QString>>> worst;
            for (const auto& [pair, count] : confused)
                worst.push_back({count, pair});
            std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            QStringList top;
            for (size_t i = 0; i < std::min<size_t>(5, worst.size()); ++i)
                top.append(QStringLiteral("%1→%2 %3").arg(worst[i].second.first, worst[i].second.second.isEmpty() ? QStringLiteral("-") : worst[i].second.second).arg(worst[i].first));
            std::printf("    most confused: %s\n", qPrintable(top.join(QStringLiteral(", "))));
            if (!accepted.isEmpty())
                std::printf("    wrongly accepted: %s\n", qPrintable(accepted.mid(0, 8).join(QStringLiteral(", "))));
        }
    }
    return 0;
}
