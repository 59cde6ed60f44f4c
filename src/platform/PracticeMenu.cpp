/*
 * Turns one fixed table of practice modes into menu actions, and starts this same executable
 * again, detached, with the arguments of the chosen one.
 */
#include "PracticeMenu.h"

#include <QCoreApplication>
#include <QMenu>
#include <QProcess>

namespace sw {

bool QtProgramStarter::start(const QStringList& args)
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
}

const QList<PracticeEntry>& PracticeEntries()
{
    static const QList<PracticeEntry> entries{
        {QStringLiteral("Zeigen und Klicken"), {}},
        {QStringLiteral("Hören"), {QStringLiteral("--hoeren")}},
        {QStringLiteral("Tippen"), {QStringLiteral("--tippen")}},
        {QStringLiteral("Diktat"), {QStringLiteral("--hoeren"), QStringLiteral("--tippen")}},
        {QStringLiteral("Schreiben"), {QStringLiteral("--schreiben")}},
        {QStringLiteral("Schwächen üben"), {QStringLiteral("--schwaechen")}},
        {QStringLiteral("Fällig heute"), {QStringLiteral("--faellig")}},
    };
    return entries;
}

void AddPracticeActions(QMenu& menu, const std::function<void(const QStringList&)>& start)
{
    // Each action keeps its own copy of start and of its arguments, so the caller's function
    // object may go once this returns; the menu owns the actions.
    for (const PracticeEntry& e : PracticeEntries())
        menu.addAction(e.name, &menu, [start, args = e.args] { start(args); });
}

} // namespace sw
