/*
 * Supplies the strokes of a kana, and the places of their numbers, from the KanjiVG drawings built
 * into the program. shippedFile finds the SVG of a kana, regular expressions pick out its path and
 * text elements, and ParsePathData turns each path into a chain of points. Both kinds of result
 * are scaled to the unit box, so they can be laid over each other. A missing file yields empty
 * bytes and so an empty list, not an error.
 */
#include "KanaStrokes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

// Registered once, before the first read (a static library's resources
// are not always linked in with their initializer).
static void initStrokeData()
{
    static const bool once = [] {
        Q_INIT_RESOURCE(kanjivg);
        return true;
    }();
    (void)once;
}

namespace sw {

namespace {

// Side of the square KanjiVG draws in; dividing by it maps 54.5 to 0.5.
constexpr double kKanjiVgBox = 109.0;
constexpr int kCurveChords = 8;

// A cursor over path data: the tests skip separators and leave the cursor at the next token, and
// the readers move past what they accept. It holds only a view, so the text must outlive it.
class PathReader {
public:
    explicit PathReader(std::string_view d) : d_(d) {}

    void skipSeparators()
    {
        while (i_ < d_.size() && (std::isspace(static_cast<unsigned char>(d_[i_])) || d_[i_] == ','))
            ++i_;
    }
    bool atCommand()
    {
        skipSeparators();
        // An e belongs to a number's exponent and is no SVG path command.
        return i_ < d_.size() && std::isalpha(static_cast<unsigned char>(d_[i_])) && d_[i_] != 'e' && d_[i_] != 'E';
    }
    bool atEnd()
    {
        skipSeparators();
        return i_ >= d_.size();
    }
    // Does not check the end itself: call it only after atCommand() has returned true.
    char command() { return d_[i_++]; }

    // One number; SVG lets "1.5-2" and "0.5.5" run together without separators.
    bool number(double& out)
    {
        skipSeparators();
        const size_t start = i_;
        if (i_ < d_.size() && (d_[i_] == '-' || d_[i_] == '+'))
            ++i_;
        bool digits = false, dot = false;
        while (i_ < d_.size()) {
            const char c = d_[i_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits = true;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++i_;
        }
        // The exponent is taken only if a digit follows: "1e-3" is read whole, while "1e" stops
        // after the 1 and leaves the e unread.
        if (digits && i_ < d_.size() && (d_[i_] == 'e' || d_[i_] == 'E')) {
            size_t j = i_ + 1;
            if (j < d_.size() && (d_[j] == '-' || d_[j] == '+'))
                ++j;
            if (j < d_.size() && std::isdigit(static_cast<unsigned char>(d_[j]))) {
                while (j < d_.size() && std::isdigit(static_cast<unsigned char>(d_[j])))
                    ++j;
                i_ = j;
            }
        }
        if (!digits) {
            i_ = start;
            return false;
        }
        // strtod needs a terminated string, which a string_view does not promise, hence the copy.
        out = std::strtod(std::string(d_.substr(start, i_ - start)).c_str(), nullptr);
        return true;
    }
    bool point(QPointF& p)
    {
        // If y is missing, x has already been consumed, so a failed point cannot be retried as
        // something else; p keeps its old value.
        double x, y;
        if (!number(x) || !number(y))
            return false;
        p = {x, y};
        return true;
    }

private:
    std::string_view d_;
    size_t i_ = 0;
};

QPointF cubicAt(QPointF p0, QPointF c1, QPointF c2, QPointF p1, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

QPointF quadAt(QPointF p0, QPointF c, QPointF p1, double t)
{
    const double u = 1 - t;
    return u * u * p0 + 2 * u * t * c + t * t * p1;
}

} // namespace

// Flattens a path into points. Reading ends at the first command that is unknown or lacks numbers,
// arcs included, and the points gathered up to there are returned.
Stroke ParsePathData(std::string_view d)
{
    PathReader r(d);
    Stroke out;
    QPointF cur, start, lastControl;
    char cmd = 0, prev = 0;
    while (!r.atEnd()) {
        // Numbers without a new letter repeat the last command, so "c" with twelve numbers draws
        // two curves. Data that begins with a number has no command to repeat and gives no points.
        if (r.atCommand())
            cmd = r.command();
        else if (cmd == 0)
            break;
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        // Lower-case commands count from the current point, upper-case ones from the origin.
        const QPointF base = rel ? cur : QPointF();
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        QPointF p, c1, c2;
        double v;
        bool ok = true;
        switch (c) {
        case 'M':
            if ((ok = r.point(p))) {
                cur = start = base + p;
                out.append(cur);
                cmd = rel ? 'l' : 'L';  // further pairs are line-tos
            }
            break;
        case 'L':
            if ((ok = r.point(p)))
                out.append(cur = base + p);
            break;
        case 'H':
            if ((ok = r.number(v)))
                out.append(cur = QPointF(rel ? cur.x() + v : v, cur.y()));
            break;
        case 'V':
            if ((ok = r.number(v)))
                out.append(cur = QPointF(cur.x(), rel ? cur.y() + v : v));
            break;
        case 'C':
        case 'S': {
            if (c == 'C') {
                ok = r.point(c1) && r.point(c2) && r.point(p);
                c1 += base;
            } else {
                ok = r.point(c2) && r.point(p);
                const char pc = static_cast<char>(std::toupper(static_cast<unsigned char>(prev)));
                // A smooth curve mirrors the last control point at the current point: with cur
                // (10,10) and lastControl (8,6) it is (12,14). After any other command there is
                // nothing to mirror, and cur itself serves.
                c1 = (pc == 'C' || pc == 'S') ? 2 * cur - lastControl : cur;
            }
            if (!ok)
                break;
            // Reached only with all points read: the break above leaves the switch, and the test
            // of ok after it ends the loop.
            c2 += base;
            p += base;
            // Starts at 1 because cur is already the last point in out; k = 8 gives t = 1, the end
            // point. cur must stay unchanged until all chords are computed.
            for (int k = 1; k <= kCurveChords; ++k)
                out.append(cubicAt(cur, c1, c2, p, double(k) / kCurveChords));
            lastControl = c2;
            cur = p;
            break;
        }
        case 'Q':
        case 'T': {
            if (c == 'Q') {
                ok = r.point(c1) && r.point(p);
                c1 += base;
            } else {
                ok = r.point(p);
                const char pc = static_cast<char>(std::toupper(static_cast<unsigned char>(prev)));
                c1 = (pc == 'Q' || pc == 'T') ? 2 * cur - lastControl : cur;
            }
            if (!ok)
                break;
            p += base;
            for (int k = 1; k <= kCurveChords; ++k)
                out.append(quadAt(cur, c1, p, double(k) / kCurveChords));
            lastControl = c1;
            cur = p;
            break;
        }
        case 'Z':
            out.append(cur = start);
            break;
        default:
            ok = false;
        }
        if (!ok)
            break;
        prev = cmd;
    }
    return out;
}

Strokes ParseKanjiVg(const QByteArray& svg)
{
    static const QRegularExpression pathTag(QStringLiteral("<path\\b[^>]*>"));
    static const QRegularExpression idAttr(QStringLiteral("\\bid=\"kvg:[0-9a-fA-F]+-s([0-9]+)\""));
    // The leading \s keeps this from matching the tail of id="...".
    static const QRegularExpression dAttr(QStringLiteral("\\sd=\"([^\"]*)\""));
    // The map orders strokes by number, not by their place in the file, and as integers, so 10
    // comes after 9. If a number occurs twice, the later path wins.
    std::map<int, Stroke> numbered;
    const QString text = QString::fromUtf8(svg);
    for (auto it = pathTag.globalMatch(text); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const auto id = idAttr.match(tag);
        const auto d = dAttr.match(tag);
        if (!id.hasMatch() || !d.hasMatch())
            continue;
        Stroke s = ParsePathData(d.captured(1).toStdString());
        for (QPointF& p : s)
            p /= kKanjiVgBox;
        if (!s.isEmpty())
            numbered[id.captured(1).toInt()] = s;
    }
    Strokes out;
    for (auto& [n, s] : numbered)
        out.append(s);
    return out;
}

QList<QPointF> ParseKanjiVgNumbers(const QByteArray& svg)
{
    static const QRegularExpression number(QStringLiteral(
        "<text\\s+transform=\"matrix\\(1 0 0 1 ([-0-9.]+) ([-0-9.]+)\\)\"\\s*>\\s*([0-9]+)\\s*</text>"));
    std::map<int, QPointF> places;
    for (auto it = number.globalMatch(QString::fromUtf8(svg)); it.hasNext();) {
        const auto m = it.next();
        places[m.captured(3).toInt()] = QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) / kKanjiVgBox;
    }
    QList<QPointF> out;
    // Stops at the first gap: numbers 1, 2 and 4 give two places. This keeps entry i the place of
    // number i + 1.
    for (int n = 1; places.count(n); ++n)
        out.append(places[n]);
    return out;
}

namespace {

QByteArray shippedFile(const QString& kana)
{
    initStrokeData();
    if (kana.size() != 1)
        return {};
    // Files are named by the code point as five hex digits: あ, U+3042, is 03042.svg.
    QFile f(QStringLiteral(":/handwriting/kanjivg/%1.svg").arg(kana[0].unicode(), 5, 16, QLatin1Char('0')));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

Strokes KanaStrokes(const QString& kana)
{
    return ParseKanjiVg(shippedFile(kana));
}

QList<QPointF> KanaStrokeNumbers(const QString& kana)
{
    return ParseKanjiVgNumbers(shippedFile(kana));
}

QStringList KanaWithStrokes()
{
    initStrokeData();
    QStringList out;
    const QStringList files = QDir(QStringLiteral(":/handwriting/kanjivg")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        bool ok = false;
        // The reverse of shippedFile's naming: 03042.svg gives あ. Names that are not plain hex up
        // to the first dot are passed over.
        const uint code = name.left(name.indexOf(u'.')).toUInt(&ok, 16);
        if (ok)
            out.append(QString(QChar(char16_t(code))));
    }
    return out;
}

} // namespace sw
