#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

namespace sw {

// Starts another run of this program with these arguments, detached.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool start(const QStringList& args) = 0;
};

// The program itself by its own path, no shell.
class QtProgramStarter final : public ProgramStarter {
public:
    bool start(const QStringList& args) override;
};

// The ways to practise, each started as its own run of the program; one
// line each.
struct PracticeEntry {
    QString name;
    QStringList args;
};
const QList<PracticeEntry>& PracticeEntries();

// Adds one action per entry to menu; a chosen one calls start with the
// entry's arguments.
void AddPracticeActions(QMenu& menu, const std::function<void(const QStringList&)>& start);

} // namespace sw
