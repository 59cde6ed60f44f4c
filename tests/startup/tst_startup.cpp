// The environment checks and the control-pack installation against a steered
// system: hives in memory, files in memory, the two tools simulated with the
// pack stand-ins' and registration files' real contents.
#include "FakeSystem.h"

#include "chart/KanaChart.h"
#include "platform/Dialogs.h"
#include "system/RegistryFile.h"
#include "platform/ResourceStore.h"
#include "system/SystemLinux.h"
#include "registry/Registry.h"
#include "startup/PackStandIn.h"
#include "startup/Startup.h"

#include <QTest>

using namespace sw;

namespace {

// Program and system folder, each with its final backslash so that file names can be appended
// directly. World does not set the fake's module path, so D has to agree with its default; S
// follows from the WINDIR and OS that World sets.
const std::string D = R"(C:\Apps\Drill\)";
const std::string S = R"(C:\WINDOWS\System32\)";

struct Shown {
    QString text, title;
    MsgIcon icon;
    MsgButtons buttons;
};

// Records each box and answers Ok at once, so a start runs through without a user. The optional
// order string belongs to the test's World and receives a 'b' for each box.
class FakeDialogs final : public Dialogs {
public:
    std::vector<Shown> shown;
    std::string* order = nullptr;
    MsgResult MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                     MsgResult) override
    {
        if (order)
            *order += 'b';
        shown.push_back({text, title, icon, buttons});
        return MsgResult::Ok;
    }
};

// The world one start runs in.
struct World {
    // Members are built in this order, and reg and services hold on to hives and sys, so those
    // must stay declared before them. The constructor's callback keeps a pointer to this World, so
    // a World must not be copied or moved.
    test::FakeSystem sys;
    MemoryHiveStorage hives;
    HiveRegistry reg{hives};
    FakeDialogs dialogs;
    // ResourceText gives an empty text when there is nothing to give, which is turned into nullopt
    // here; a pack of zero bytes would thus count as missing.
    SystemServices services{sys, [](const std::string& type, const std::string& name) -> std::optional<std::string> {
                                std::string b = ResourceText(EmbeddedResources::instance(),
                                                             QString::fromStdString(type), QString::fromStdString(name));
                                return b.empty() ? std::nullopt : std::optional<std::string>(b);
                            }};
    // When false, RegSvr32.exe is still started and logged but leaves no entries, like a tool that
    // fails silently.
    bool regsvrWorks = true;
    std::string regsvrRefuses;  // a pack file the tool does not register
    // Counts calls of the end-program callback: a failed system check must make exactly one, an
    // aborted installation none.
    int ended = 0;
    bool windowLoaded = false;
    // The files REG.EXE was given, noted at the moment of the import, because the program deletes
    // them afterwards.
    std::vector<std::string> importedWhilePresent;
    // s: held writes settled, r: a tool run, b: a message box, w: the window.
    std::string order;

    World()
    {
        // These two give the system folder in S. The machine hive is writable unless a test says
        // otherwise, so a plain World stands for a start with administrator rights.
        sys.env = {{"WINDIR", R"(C:\WINDOWS)"}, {"OS", "Windows_NT"}};
        // The letter is added before the tool acts, so the log shows what came directly before the
        // run.
        sys.onRun = [this](const std::vector<std::string>& args) {
            order += 'r';
            Tool(args);
        };
        dialogs.order = &order;
    }

    // What RegSvr32.exe and REG.EXE would do.
    void Tool(const std::vector<std::string>& args)
    {
        // Both tools take the file as their last argument, whether or not "/u" comes before it.
        const std::string& file = args.back();
        // A refused file is skipped for unregistering as well as for registering, so it ends
        // without any entry.
        if (args[0] == "RegSvr32.exe" && regsvrWorks && (regsvrRefuses.empty() || !file.ends_with(regsvrRefuses))) {
            // Unregistering has four arguments, "RegSvr32.exe", "/s", "/u" and the file;
            // registering has only three.
            const bool u = args.size() == 4 && args[2] == "/u";
            // files.at throws if the pack is not there, so a start that ran the tool before
            // copying the pack would fail the test. The folder is the path up to and including its
            // last backslash: C:\Apps\Drill\UniBox10.ocx gives C:\Apps\Drill\.
            const auto text = PackRegistrationText(sys.files.at(file), u, file, file.substr(0, file.rfind('\\') + 1), S);
            QVERIFY(text);
            ImportRegText(hives, *text);
        } else if (args[0] == "REG.EXE" && args[1] == "IMPORT") {
            importedWhilePresent.push_back(file);
            // The file is read at the time of the run, so it must have been written before REG.EXE
            // starts and deleted only after it has ended.
            QCOMPARE(ImportRegText(hives, sys.files.at(file)), kRegOk);
        }
    }

    // A pack file as the program carries it, or other bytes.
    void Put(const std::string& path, std::optional<std::string> bytes = std::nullopt)
    {
        // Only a missing argument means the embedded pack, looked up by the part after the last
        // backslash. An empty string is a value of its own and makes a file of zero bytes, which
        // the "empty1" rows need.
        sys.files[path] = bytes ? *bytes
                                : ResourceText(EmbeddedResources::instance(), "OCX",
                                               QString::fromStdString(path.substr(path.rfind('\\') + 1)));
    }
    void Set(const char* path, const std::string& value) { RegWrite(reg, path, value); }
    std::string Get(const char* path) { return RegRead(reg, path).text(); }
};

// QCOMPARE can print the elements of a QStringList when they differ, which makes a failed row
// readable.
QStringList Q(const std::vector<std::string>& v)
{
    QStringList l;
    for (const auto& s : v)
        l << QString::fromStdString(s);
    return l;
}

// These three build the command lines in the form the fake system logs them, with the file name in
// quotes.
QString Reg(const std::string& file) { return QString::fromStdString("RegSvr32.exe /s \"" + file + "\""); }
QString Unreg(const std::string& file) { return QString::fromStdString("RegSvr32.exe /s /u \"" + file + "\""); }
QString Import(const std::string& file) { return QString::fromStdString("REG.EXE IMPORT \"" + file + "\""); }
QString P(const std::string& s) { return QString::fromStdString(s); }

// Index 0 has to be UniBox10.ocx and index 1 UniBoxVB12.ocx, since the tests pair these values
// with those names by hand.
const char* M1 = kPackFiles[0].machineValue;
const char* M2 = kPackFiles[1].machineValue;
const char* U1 = kPackFiles[0].userValue;
const char* U2 = kPackFiles[1].userValue;

} // namespace

// Each test row that starts the program builds a fresh World, so hives, files and logs do not
// carry over from one row to the next.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void checkSystem_data();
    void checkSystem();
    void install_data();
    void install();
    void installOnePackUnregistered_data();
    void installOnePackUnregistered();
    void placeholders_data();
    void placeholders();
    void packStandIns();
};

// The rows draw the borders of the system check: below 5.1, or with an unknown version, the
// version message comes; 5.1 and 5.2 also need a layout name that is not blank; from 6.0 on the
// layout no longer matters.
void StartupTest::checkSystem_data()
{
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<bool>("versionFails");
    QTest::addColumn<QString>("layout");  // "-": no value
    QTest::addColumn<QString>("message"); // "version", "language" or ""
    // The layout is present here, so only the version can be the cause of the message.
    QTest::newRow("5.0: too old, layout no matter") << 5u << 0u << false << "Japanisch" << "version";
    QTest::newRow("4.10 is less than 5.1") << 4u << 10u << false << "Japanisch" << "version";
    QTest::newRow("version query fails") << 6u << 1u << true << "Japanisch" << "version";
    QTest::newRow("5.1 without layout value") << 5u << 1u << false << "-" << "language";
    QTest::newRow("5.1 with empty layout name") << 5u << 1u << false << "" << "language";
    QTest::newRow("5.1 with blanks only") << 5u << 1u << false << "   " << "language";
    QTest::newRow("5.1 with layout name") << 5u << 1u << false << "Japanisch" << "";
    QTest::newRow("5.2 without layout value") << 5u << 2u << false << "-" << "language";
    QTest::newRow("6.0 without layout value") << 6u << 0u << false << "-" << "";
    // Guards against comparing versions as text, where "10.0" would sort before "5.1".
    QTest::newRow("10.0 without layout value") << 10u << 0u << false << "-" << "";
}

// Runs the whole start with the packs already in place, so that a passed system check leads
// straight to the window and the check alone decides the outcome.
void StartupTest::checkSystem()
{
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(bool, versionFails);
    QFETCH(QString, layout);
    QFETCH(QString, message);
    World w;
    w.sys.major = major;
    w.sys.minor = minor;
    w.sys.versionFails = versionFails;
    // "-" leaves the value out, while "" writes an empty one. The rows expect the same message for
    // both.
    if (layout != "-")
        w.Set(R"(HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layouts\00000411\Layout Text)", layout.toStdString());
    // Phase 2 then finds the pack registered and only takes the machine-wide right.
    w.Set(M1, S + "UniBox10.ocx");
    // Entry and file are both needed: an entry that names a lost file would start an installation
    // and blur what this test measures.
    w.Set(M2, S + "UniBoxVB12.ocx");
    w.Put(S + "UniBox10.ocx");
    w.Put(S + "UniBoxVB12.ocx");

    Startup st(w.reg, w.services, w.dialogs, [&] { ++w.ended; });
    st.Main([&] { w.windowLoaded = true; });

    const bool phase2 = message.isEmpty();
    // AdminRights serves as proof that phase 2 ran. The machine hive is writable in every row, so
    // the flag stays false only if the start ended before the probe.
    QCOMPARE(st.flags.AdminRights, phase2);
    QCOMPARE(w.windowLoaded, phase2);
    // A failed check shows one box, calls the end callback once and does not load the window; a
    // passed one does none of the first two.
    QCOMPARE(w.ended, phase2 ? 0 : 1);
    QCOMPARE(int(w.dialogs.shown.size()), phase2 ? 0 : 1);
    if (phase2)
        return;
    const Shown& m = w.dialogs.shown[0];
    QCOMPARE(m.title, QString(" Silbenwerker  Fehler"));
    QCOMPARE(m.icon, MsgIcon::Critical);
    QCOMPARE(m.buttons, MsgButtons::Ok);
    QVERIFY(m.text.startsWith("  Fehler:      Silbenwerker konnte nicht gestartet werden!  \r\n"));
    QVERIFY(m.text.endsWith("  \r\n"));
    if (message == "version") {
        // Counting the line breaks pins the length of the message without repeating its full text:
        // 10 for the version, 14 for the language, which lists steps to follow.
        QCOMPARE(m.text.count("\r\n"), 10);
        QVERIFY(m.text.contains("\r\n  Ursache:   Ihre Windows Version ist zu alt.  \r\n\r\n"));
    } else {
        QCOMPARE(m.text.count("\r\n"), 14);
        QVERIFY(m.text.contains("\r\n  1. Rufen Sie die \"Regions- und Sprachoptionen\" in der  \r\n"));
    }
}

// Each row names the state before the start and the exact tool runs and file writes expected, in
// order. Deleted .reg files still appear under writes, because that list is a log and not the
// final state.
void StartupTest::install_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("machine");  // "", "ok", "stale1" (first names a lost file), "one"
    QTest::addColumn<QString>("user");     // "", "ok", "stale"
    QTest::addColumn<QString>("packs");    // pack files already there: "", "S", "S-empty1", "D", "D-empty1"
    QTest::addColumn<bool>("dWritable");
    QTest::addColumn<bool>("regsvrWorks");
    QTest::addColumn<QString>("flags");    // A, M, S for the flags set
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("writes");

    const std::string s1 = S + "UniBox10.ocx", s2 = S + "UniBoxVB12.ocx";
    const std::string d1 = D + "UniBox10.ocx", d2 = D + "UniBoxVB12.ocx";
    const std::string r1 = D + "UniBox10.reg", r2 = D + "UniBoxVB12.reg";
    const std::string u1 = D + "UniBox10u.reg", u2 = D + "UniBoxVB12u.reg";

    QTest::newRow("admin, registered machine-wide: nothing done")
        << true << "ok" << "" << "S" << true << true << "A" << QStringList{} << QStringList{};
    // Every pack is unregistered before it is registered, even on a first start. The packs go to
    // the system folder and no .reg file is needed, since RegSvr32.exe does the work.
    QTest::newRow("admin, first start")
        << true << "" << "" << "" << true << true << "A"
        << QStringList{Unreg(s1), Reg(s1), Unreg(s2), Reg(s2)} << QStringList{P(s1), P(s2)};
    QTest::newRow("admin, pack files already in the system folder")
        << true << "" << "" << "S" << true << true << "A"
        << QStringList{Unreg(s1), Reg(s1), Unreg(s2), Reg(s2)} << QStringList{};
    // A pack of zero bytes counts as missing: only the first is written again, but both are
    // registered because neither has an entry.
    QTest::newRow("admin, empty pack file is written again")
        << true << "" << "" << "S-empty1" << true << true << "A"
        << QStringList{Unreg(s1), Reg(s1), Unreg(s2), Reg(s2)} << QStringList{P(s1)};
    // The packs are judged one by one here: the second entry names an existing file, so only the
    // first is copied and registered.
    QTest::newRow("admin, first entry names a lost file")
        << true << "stale1" << "" << "" << true << true << "A"
        << QStringList{Unreg(s1), Reg(s1)} << QStringList{P(s1)};
    // Success is judged by the entries found afterwards, not by the tool having run: all four runs
    // take place and the start is still aborted.
    QTest::newRow("admin, registration fails")
        << true << "" << "" << "" << true << false << "AS"
        << QStringList{Unreg(s1), Reg(s1), Unreg(s2), Reg(s2)} << QStringList{P(s1), P(s2)};
    // Without administrator rights a complete machine-wide installation is used as it is; flag M
    // then stands for it and nothing is written.
    QTest::newRow("user, registered machine-wide")
        << false << "ok" << "" << "S" << true << true << "M" << QStringList{} << QStringList{};
    // Without rights the packs go to the program folder and the entries come from .reg files, so
    // each pack is written first, then its .reg file.
    QTest::newRow("user, first start")
        << false << "" << "" << "" << true << true << ""
        << QStringList{Import(r1), Import(r2)} << QStringList{P(d1), P(r1), P(d2), P(r2)};
    // One entry alone is not a usable machine-wide installation, so both packs are installed per
    // user, although their files are in the system folder.
    QTest::newRow("user, only one machine entry in order")
        << false << "one" << "" << "S" << true << true << ""
        << QStringList{Import(r1), Import(r2)} << QStringList{P(d1), P(r1), P(d2), P(r2)};
    // The import is repeated on each start, but packs that are there and not empty are not written
    // again, so only the .reg files show up as writes.
    QTest::newRow("user, registered per user: imported again, packs kept")
        << false << "" << "ok" << "D" << true << true << ""
        << QStringList{Import(r1), Import(r2)} << QStringList{P(r1), P(r2)};
    // Old entries are taken out with the "u" files for both packs before either pack is installed
    // anew, hence u1 and u2 come first.
    QTest::newRow("user, per-user entries name lost files")
        << false << "" << "stale" << "" << true << true << ""
        << QStringList{Import(u1), Import(u2), Import(r1), Import(r2)}
        << QStringList{P(u1), P(u2), P(d1), P(r1), P(d2), P(r2)};
    // Only the damaged pack is unregistered and rewritten, so there is a u1 but no u2. The second
    // pack just gets its usual import.
    QTest::newRow("user, empty pack file in the program folder: unregistered, written again")
        << false << "" << "ok" << "D-empty1" << true << true << ""
        << QStringList{Import(u1), Import(r1), Import(r2)} << QStringList{P(u1), P(d1), P(r1), P(r2)};
    // A folder that refuses the first write ends the installation: no tool is run and the start is
    // aborted.
    QTest::newRow("user, program folder not writable")
        << false << "" << "" << "" << false << true << "S" << QStringList{} << QStringList{};
    QTest::newRow("user, program folder not writable, stale entries")
        << false << "" << "stale" << "" << false << true << "S" << QStringList{} << QStringList{};
}

void StartupTest::install()
{
    QFETCH(bool, admin);
    QFETCH(QString, machine);
    QFETCH(QString, user);
    QFETCH(QString, packs);
    QFETCH(bool, dWritable);
    QFETCH(bool, regsvrWorks);
    QFETCH(QString, flags);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, writes);

    World w;
    w.regsvrWorks = regsvrWorks;
    // "one" sets only the first entry and "stale1" a good second one, while "ok" sets both.
    if (machine == "ok" || machine == "one")
        w.Set(M1, S + "UniBox10.ocx");
    if (machine == "ok" || machine == "stale1")
        w.Set(M2, S + "UniBoxVB12.ocx");
    if (machine == "stale1") {
        // The first entry points into a folder with no such file; the second pack gets its file,
        // so just one of the two is out of order.
        w.Set(M1, S + R"(Old\UniBox10.ocx)");
        w.Put(S + "UniBoxVB12.ocx");
    }
    if (user == "ok") {
        w.Set(U1, D + "UniBox10.ocx");
        w.Set(U2, D + "UniBoxVB12.ocx");
    } else if (user == "stale") {
        w.Set(U1, R"(C:\Gone\UniBox10.ocx)");
        w.Set(U2, R"(C:\Gone\UniBoxVB12.ocx)");
    }
    // For an empty packs column the choice of folder has no effect, because nothing is put there.
    const std::string dir = packs.startsWith("S") ? S : D;
    if (!packs.isEmpty()) {
        // Just the first pack can be empty; the second is complete in every row that has packs.
        w.Put(dir + "UniBox10.ocx", packs.endsWith("empty1") ? std::optional<std::string>("") : std::nullopt);
        w.Put(dir + "UniBoxVB12.ocx");
    }
    // Locked only after the entries above are written, as they go through the same registry the
    // program uses.
    w.hives.readOnly[HiveId::Machine] = !admin;
    if (!dWritable)
        w.sys.readOnlyDirs.insert(D);

    Startup st(w.reg, w.services, w.dialogs, [&] { ++w.ended; });
    // Stands for settling held writes. With four tool runs and then the window, the log has to
    // read "srsrsrsrsw": each r, b or w directly after an s.
    st.BeforeWaiting([&] { w.order += 's'; });
    st.Main([&] {
        w.order += 'w';
        w.windowLoaded = true;
    });

    // Nothing waits on a tool, the user or the window with writes held back.
    for (std::size_t i = 0; i < w.order.size(); ++i)
        if (w.order[i] != 's')
            QVERIFY2(i > 0 && w.order[i - 1] == 's', w.order.c_str());
    // Puts the flags together in the fixed order A, M, S, so one text comparison also catches a
    // flag that should not be set.
    QCOMPARE(QString(st.flags.AdminRights ? "A" : "") + (st.flags.MachinePackFound ? "M" : "") +
                 (st.flags.StartAborted ? "S" : ""),
             flags);
    QCOMPARE(Q(w.sys.commands), commands);
    QCOMPARE(Q(w.sys.writes), writes);
    // An aborted installation does not call the end callback; it shows up in StartAborted and in
    // the window not being loaded.
    QCOMPARE(w.ended, 0);
    QCOMPARE(w.windowLoaded, !st.flags.StartAborted);
    // The probe never stays.
    QVERIFY(RegRead(w.reg, R"(HKLM\Software\Classes\.!Check)").isEmpty());
    // Every registry file was there while imported and is gone afterwards.
    QCOMPARE(Q(w.importedWhilePresent).size(), commands.filter("REG.EXE").size());
    for (const auto& [path, bytes] : w.sys.files)
        QVERIFY2(!path.ends_with(".reg"), path.c_str());

    // Both ways to abort, a failed registration and a folder without write access, show this same
    // box.
    if (st.flags.StartAborted) {
        QCOMPARE(int(w.dialogs.shown.size()), 1);
        const Shown& m = w.dialogs.shown[0];
        QCOMPARE(m.title, QString(" Silbenwerker - Fehler:"));
        QCOMPARE(m.icon, MsgIcon::Critical);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY(m.text.startsWith("  Fehler:      Die Unicode-Toolbox konnte nicht installiert werden!  \r\n"
                                  "  Ursache:   Fehlende Administator-Rechte.  \r\n\r\n"));
        QVERIFY(m.text.endsWith("\r\n\r\n  Vielen Dank! "));
        QCOMPARE(m.text.count("\r\n"), 7);
        return;
    }
    QVERIFY(w.dialogs.shown.empty());
    if (st.flags.AdminRights) {
        // An entry alone is not enough: the file it names must exist and must not be empty.
        QVERIFY(w.sys.FileLength(w.Get(M1)) > 0 && w.sys.FileLength(w.Get(M2)) > 0);
    } else if (!st.flags.MachinePackFound) {
        // The per-user entries name the copies in the program folder.
        QCOMPARE(P(w.Get(U1)), P(D + "UniBox10.ocx"));
        QCOMPARE(P(w.Get(U2)), P(D + "UniBoxVB12.ocx"));
        QCOMPARE(P(w.Get(R"(HKCU\Software\Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\HELPDIR\)")),
                 P(D));
        // This path lies in the system folder even for a per-user installation, so the program and
        // the system folder must not be mixed up when placeholders are filled in.
        QCOMPARE(P(w.Get(R"(HKCU\Software\Classes\TypeLib\{F3E2D1C0-7A6B-4C5D-9E8F-0A1B2C3D4E5F}\6.0\0\win32\)")),
                 P(S + "UniRuntime.dll"));
        // Matters most for the row that began with an empty pack: the file must now hold the full
        // content.
        QCOMPARE(w.sys.files.at(D + "UniBox10.ocx"), ResourceText(EmbeddedResources::instance(), "OCX", "UniBox10.ocx"));
        // The per-user way must leave no entries of the pack in the machine hive.
        QVERIFY(w.Get(R"(HKLM\Software\Classes\TypeLib\{D0D653FB-B36F-4918-9648-3C495E456DC4}\1.5\HELPDIR\)").empty());
    }
}

// With the machine-wide right, one pack the tool leaves unregistered is
// enough to abort the start.
void StartupTest::installOnePackUnregistered_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("UniBox10.ocx not registered") << "UniBox10.ocx";
    QTest::newRow("UniBoxVB12.ocx not registered") << "UniBoxVB12.ocx";
}

// The machine hive is left writable, so the RegSvr32.exe way is taken and only the refused pack
// lacks its entry at the end.
void StartupTest::installOnePackUnregistered()
{
    QFETCH(QString, refused);
    World w;
    // Compared with the end of the path, so the bare name is enough to match the copy in the
    // system folder.
    w.regsvrRefuses = refused.toStdString();
    Startup st(w.reg, w.services, w.dialogs, [&] { ++w.ended; });
    st.Main([&] { w.windowLoaded = true; });
    QVERIFY(st.flags.AdminRights);
    QVERIFY(st.flags.StartAborted);
    QVERIFY(!w.windowLoaded);
    // The other pack did get its entry.
    QCOMPARE(w.Get(M1).empty(), refused == QLatin1String("UniBox10.ocx"));
    // For a refused UniBoxVB12.ocx, M2 is empty and M1 filled; for UniBox10.ocx it is the other
    // way round. The installation thus goes on to the second pack even when the first has failed.
    QCOMPARE(w.Get(M2).empty(), refused == QLatin1String("UniBoxVB12.ocx"));
    QCOMPARE(int(w.dialogs.shown.size()), 1);
    QCOMPARE(w.dialogs.shown[0].title, QString(" Silbenwerker - Fehler:"));
}

// Inserted paths get doubled backslashes because .reg files use the backslash as escape character
// in quoted text: C:\A\F.ocx becomes C:\\A\\F.ocx. In "%SYS%x.dll" nothing stands between the two
// parts, since the folder brings its own final backslash.
void StartupTest::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("each placeholder, backslashes doubled")
        << "@=\"%FILE%\" d=\"%DIR%\" s=\"%SYS%x.dll\""
        << R"(@="C:\\A\\F.ocx" d="C:\\A\\" s="C:\\W\\S\\x.dll")";
    QTest::newRow("any letter case, every occurrence") << "%file%,%Dir%,%sYs%,%FILE%"
                                                       << R"(C:\\A\\F.ocx,C:\\A\\,C:\\W\\S\\,C:\\A\\F.ocx)";
    // Text that only resembles a placeholder must pass unchanged, including a lone percent sign at
    // the end.
    QTest::newRow("no placeholders, partial ones") << "%FIL% %DI %" << "%FIL% %DI %";
}

void StartupTest::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(P(ReplacePlaceholders(text.toStdString(), R"(C:\A\F.ocx)", R"(C:\A\)", R"(C:\W\S\)")), expected);
}

void StartupTest::packStandIns()
{
    // Both stand-ins register and unregister exactly the machine-wide entries.
    MemoryHiveStorage hives;
    HiveRegistry reg(hives);
    for (int i = 0; i < 2; ++i) {
        const std::string bytes = ResourceText(EmbeddedResources::instance(), "OCX", kPackFiles[i].file);
        const std::string file = S + kPackFiles[i].file;
        const auto on = PackRegistrationText(bytes, false, file, S, S);
        QVERIFY(on && on->find("HKEY_CURRENT_USER") == std::string::npos);
        QCOMPARE(ImportRegText(hives, *on), kRegOk);
        QCOMPARE(P(RegRead(reg, kPackFiles[i].machineValue).text()), P(file));
    }
    // A second loop, so that both packs are registered together before the first is removed.
    for (int i = 0; i < 2; ++i) {
        const std::string bytes = ResourceText(EmbeddedResources::instance(), "OCX", kPackFiles[i].file);
        // The paths are dummies on purpose: removal has to work whatever folder the pack was
        // registered from.
        const auto off = PackRegistrationText(bytes, true, "x", "y", "z");
        QVERIFY(off);
        QCOMPARE(ImportRegText(hives, *off), kRegOk);
        QVERIFY(RegRead(reg, kPackFiles[i].machineValue).isEmpty());
    }
    auto root = hives.Load(HiveId::Machine);
    const RegHiveKey* classes = root->find({"Software", "Classes"});
    QVERIFY(classes);
    // TypeLib and CLSID themselves stay behind but must be empty, so nothing of either pack is
    // left. The map is asked for names in upper case, unlike find above, which is given them in
    // mixed case.
    QCOMPARE(int(classes->keys.at("TYPELIB")->keys.size()), 0);
    QCOMPARE(int(classes->keys.at("CLSID")->keys.size()), 0);
    // Bytes that merely begin like a Windows program yield no registration text, so the caller
    // must test the result before using it.
    QVERIFY(!PackRegistrationText("MZ not a stand-in", false, "", "", ""));
}

// No GUI application is needed, because message boxes go to FakeDialogs and the window is only a
// callback.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
