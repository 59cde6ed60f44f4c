// A second program on the record for the store's tests:
//   record_writer PATH drill SCRIPT ANSWERS  waits for a byte on stdin, then records
//                                           one drill; exit 0 while the record stayed on
//   record_writer PATH hang ANSWERS          records ANSWERS answers of a drill, writes
//                                           "y" (or "n" when off) and waits to be killed
//   record_writer PATH status -              opens the record and writes why it is off
#include "RecordFixture.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace sw;
using namespace sw::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 64;
    const QString path = args[1];
    if (args[2] == QLatin1String("drill") && args.size() == 5) {
        const int script = args[3].toInt();
        const int answers = args[4].toInt();
        char c;
        if (read(0, &c, 1) < 0)
            return 65;
        RecordStore s(path);
        if (!s.isOn())
            return 10 + int(s.state());
        QList<Click> clicks;
        for (int q = 1; q <= answers; ++q)
            clicks.append({q, 1 + script, 1 + script, q});
        Play(s, Info(script, false, answers, kDay1.addSecs(script)), clicks, 0, 1000);
        if (!s.isOn())  // why, for the test's log
            std::fprintf(stderr, "record off (%d): %s\n", int(s.state()), qPrintable(s.lastError()));
        return s.isOn() ? 0 : 3;
    }
    if (args[2] == QLatin1String("status")) {
        RecordStore s(path);
        const QByteArray text = s.statusText().toUtf8();
        return write(1, text.constData(), size_t(text.size())) == text.size() ? 0 : 66;
    }
    if (args[2] == QLatin1String("hang")) {
        const int answers = args[3].toInt();
        RecordStore s(path);
        s.drillStarted(Info(0, false, 20));
        for (int q = 1; q <= answers; ++q)
            s.answered(MakeAnswer(kDay1.addSecs(q), q, q, q, 100 * q));
        const char c = s.isOn() ? 'y' : 'n';
        if (write(1, &c, 1) != 1)
            return 66;
        pause();  // mid-drill, until killed
        return 0;
    }
    return 64;
}
