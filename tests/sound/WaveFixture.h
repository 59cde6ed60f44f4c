#pragma once
// Small RIFF WAVE images built in memory for the sound tests.
#include <QByteArray>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstdint>

namespace swtest {

inline void putLe32(QByteArray& b, quint32 v)
{
    char s[4];
    qToLittleEndian(v, s);
    b.append(s, 4);
}

inline void putLe16(QByteArray& b, quint16 v)
{
    char s[2];
    qToLittleEndian(v, s);
    b.append(s, 2);
}

// A 16-bit PCM WAVE file around the given interleaved samples.
inline QByteArray wave16(const QVector<qint16>& samples, int rate, int channels)
{
    QByteArray data;
    for (qint16 s : samples)
        putLe16(data, quint16(s));
    QByteArray b("RIFF");
    putLe32(b, quint32(36 + data.size()));
    b.append("WAVEfmt ");
    putLe32(b, 16);
    putLe16(b, 1); // PCM
    putLe16(b, quint16(channels));
    putLe32(b, quint32(rate));
    putLe32(b, quint32(rate * channels * 2));
    putLe16(b, quint16(channels * 2));
    putLe16(b, 16);
    b.append("data");
    putLe32(b, quint32(data.size()));
    b.append(data);
    return b;
}

// A mono sine tone; amplitude as a fraction of full scale.
inline QByteArray tone(double hz, double seconds, int rate = 16000, double amplitude = 0.5)
{
    const int n = int(std::lround(seconds * rate));
    QVector<qint16> s(n);
    for (int i = 0; i < n; ++i)
        s[i] = qint16(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate)));
    return wave16(s, rate, 1);
}

inline QByteArray silence(double seconds, int rate = 16000)
{
    return wave16(QVector<qint16>(int(std::lround(seconds * rate)), 0), rate, 1);
}

} // namespace swtest
