/*
 * Drives the controls with simulated mouse and key input, program calls and accessibility queries,
 * then checks their values, signals, geometry and drawn glyphs. A Kind hides the concrete control
 * class behind two functions on QWidget, so that one accessibility test can run over switches,
 * options, cells and labels. Slots ending in _data fill the rows for the slot of the same name,
 * which runs once per row. Each test builds its own widgets, so none relies on what another left
 * behind.
 */
#include "controls/Buttons.h"
#include "controls/FontMap.h"
#include "controls/Labels.h"
#include "controls/TextBox.h"
#include "ScreenReader.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

using namespace sw;
using sw::test::ScreenReader;

namespace {

// A control of the pack that holds a caption, as a screen reader sees it.
struct Kind {
    // The new widget becomes a child of parent, so the caller holds a plain pointer and does not
    // delete it.
    std::function<QWidget*(QWidget* parent, const QString& caption)> make;
    std::function<void(QWidget*, bool)> turn;  // null: no on or off
};

// Erases the class C. The cast in turn is valid only for a widget that the same Kind's make
// produced, so the two functions must not be mixed between kinds.
template <class C>
Kind kind(std::function<void(C*, bool)> turn = nullptr)
{
    Kind k;
    k.make = [](QWidget* parent, const QString& caption) {
        // CheckBox is built with a style ahead of the parent. The choice has to be made at compile
        // time, as the other classes have no constructor for that argument.
        C* c = nullptr;
        if constexpr (std::is_same_v<C, CheckBox>)
            c = new C(CheckBox::Style::Standard, parent);
        else
            c = new C(parent);
        c->setCaption(caption);
        return static_cast<QWidget*>(c);
    };
    // An empty turn must not be wrapped: the lambda would make k.turn non-null, and calling it
    // would throw instead of telling the test that there is no state.
    if (turn)
        k.turn = [turn](QWidget* w, bool on) { turn(static_cast<C*>(w), on); };
    return k;
}

} // namespace

// Lets the test rows carry these types through QVariant. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QAccessible::Role)

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void optionsOfOneContainerExcludeEachOther()
    {
        QWidget group;
        // The common parent is all that makes these two options a group.
        UniOption a(&group), b(&group);
        QSignalSpy clickA(&a, &ButtonBase::Click), clickB(&b, &ButtonBase::Click);
        // Over the whole test a may raise Click only once, so being selected here and losing the
        // selection to b must not both count.
        a.setValue(true);
        QTest::mouseClick(&b, Qt::LeftButton);
        QVERIFY(!a.Value());
        QVERIFY(b.Value());
        QTest::mouseClick(&b, Qt::LeftButton);  // already selected: no new click
        QCOMPARE(clickA.count(), 1);
        QCOMPARE(clickB.count(), 1);
    }

    void checkBoxClickRunsOnceForEveryChange()
    {
        CheckBox box;
        QSignalSpy click(&box, &ButtonBase::Click);
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(box.Value(), 1);
        // The value is already 1, so no Click follows and the count stays at 1; the change to 0
        // below raises the second one, though no user clicked.
        box.setValue(1);
        QCOMPARE(click.count(), 1);
        box.setValue(0);
        QCOMPARE(click.count(), 2);
        // Keyboard: space toggles the focused switch.
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(box.Value(), 1);
    }

    // The role a reader names, the caption without the access-key mark it
    // draws as an underline as the name (a Unicode label draws the "&"), and for switches and options their state, announced when
    // it changes (by the user or by the program).
    void accessibility_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        auto box = [](CheckBox* c, bool on) { c->setValue(on); };
        QTest::newRow("switch") << kind<CheckBox>(box) << QAccessible::CheckBox << "Start";
        // The setter takes a CheckBox pointer and still fits here, because a UniCheck pointer
        // converts to it.
        QTest::newRow("Unicode switch") << kind<UniCheck>(box) << QAccessible::CheckBox << "Start";
        QTest::newRow("option") << kind<UniOption>([](UniOption* o, bool on) { o->setValue(on); })
                                << QAccessible::RadioButton << "Start";
        QTest::newRow("cell") << kind<UniButton>() << QAccessible::Button << "Start";
        QTest::newRow("label") << kind<Label>() << QAccessible::StaticText << "Start";
        QTest::newRow("Unicode label") << kind<UniLabel>() << QAccessible::StaticText << "&Start";
    }
    void accessibility()
    {
        QFETCH(Kind, kind);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        ScreenReader reader;
        QWidget group;
        QWidget* w = kind.make(&group, QStringLiteral("&Start"));
        // Qt's accessibility cache owns the interface, so it is not deleted here.
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        QVERIFY(i);
        QCOMPARE(i->role(), role);
        QCOMPARE(i->text(QAccessible::Name), name);
        // Cells and labels end here, with only role and name checked.
        if (!kind.turn)
            return;
        QVERIFY(!i->state().checked);
        // Drops what was announced while the control was built, so that the single state change
        // counted below comes from turn.
        reader.clear();
        kind.turn(w, true);
        QVERIFY(i->state().checked);
        QCOMPARE(reader.names(w, QAccessible::StateChanged).size(), 1);
        // The reader's press does what a click does.
        QVERIFY(i->actionInterface());
        i->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The control was on before the press: a switch goes off, while an option stays selected,
        // as pressing a selected option does not clear it.
        QCOMPARE(i->state().checked, role == QAccessible::RadioButton);
    }

    void accessKeys_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("marked letter") << "&Start" << int(Qt::Key_S) << true;
        QTest::newRow("other letter") << "&Start" << int(Qt::Key_T) << false;
        QTest::newRow("literal ampersand") << "A && B" << int(Qt::Key_B) << false;
        QTest::newRow("after a literal") << "Sprach&ausgabe && Sound" << int(Qt::Key_A) << true;
    }
    void accessKeys()
    {
        QFETCH(QString, caption);
        QFETCH(int, key);
        QFETCH(bool, clicks);
        QWidget window;
        CheckBox box(CheckBox::Style::Graphical, &window);
        box.setCaption(caption);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The key goes to the window, not to the box, so the box can change only through its
        // access key.
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        // Polls, so that a click delivered later by the event loop is still seen.
        QTRY_COMPARE(box.Value(), clicks ? 1 : 0);
    }

    void uniLabelSizesItselfBeforeChange()
    {
        QWidget panel;
        UniLabel label(&panel);
        label.setFontSize(40);
        int widthAtChange = -1;
        int changes = 0;
        // The width is taken inside the handler: a label that resized only after the signal would
        // report its old width here.
        connect(&label, &UniLabel::Change, &label, [&] {
            widthAtChange = label.width();
            ++changes;
        });
        label.setCaption(QStringLiteral("a"));
        const int one = widthAtChange;
        label.setCaption(QStringLiteral("aaaa"));
        // Four letters must be wider than twice one letter; asking for less than four times leaves
        // room for a fixed margin.
        QVERIFY(widthAtChange > 2 * one);
        // Same text in a larger font: still reported, with the new size.
        const int before = widthAtChange;
        label.setFontSize(60);
        // Reset after the font change, so that only a Change raised by setting the caption is
        // counted.
        changes = 0;
        widthAtChange = -1;
        label.setCaption(QStringLiteral("aaaa"));
        QCOMPARE(changes, 1);
        QVERIFY(widthAtChange > before);
        QCOMPARE(widthAtChange, label.width());
    }

    void textBoxKeyFilterCanDiscard()
    {
        TextBox field;
        QList<int> refused;
        // The key comes by reference, and setting it to 0 discards it. Backspace arrives as 8 and
        // must pass, or the field could not be edited.
        connect(&field, &TextBox::KeyPress, &field, [&](int& key) {
            if (key != 8 && (key < '0' || key > '9')) {
                refused << key;
                key = 0;
            }
        });
        field.setMaxLength(3);
        // The filter drops a and b; 4 passes it but meets the limit of 3, so the text is 123 and 4
        // is missing from the refused keys.
        QTest::keyClicks(&field, QStringLiteral("1a2b34"));
        QCOMPARE(field.Text(), QStringLiteral("123"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.Text(), QStringLiteral("12"));
        // Enter and Escape type control characters too; arrows type nothing.
        QTest::keyClick(&field, Qt::Key_Return);
        QTest::keyClick(&field, Qt::Key_Escape);
        QTest::keyClick(&field, Qt::Key_Left);
        QCOMPARE(refused, (QList<int>{'a', 'b', 13, 27}));
        // The limit binds the user, not the program.
        field.setText(QStringLiteral("1000"));
        QCOMPARE(field.Text(), QStringLiteral("1000"));
    }

    // A stored text over the limit: the user may shorten it, but neither
    // lengthen it nor type over it at its length.
    void textBoxStoredTextOverTheLimit_data()
    {
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");  // -1: the cursor at selStart
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("overtype one digit") << 1 << 1 << int(Qt::Key_5) << "1000";
        QTest::newRow("type at the end") << 4 << -1 << int(Qt::Key_5) << "1000";
        // Two digits go and one comes, so the length falls from 4 to 3: accepted although 3 is
        // still over the limit of 2. Replacing one digit keeps it at 4 and is refused.
        QTest::newRow("type over two digits") << 0 << 2 << int(Qt::Key_5) << "500";
        QTest::newRow("backspace") << 4 << -1 << int(Qt::Key_Backspace) << "100";
        QTest::newRow("delete") << 0 << -1 << int(Qt::Key_Delete) << "000";
    }
    void textBoxStoredTextOverTheLimit()
    {
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(int, key);
        TextBox field;
        field.setMaxLength(2);  // every shorter text here is still over it
        field.setText(QStringLiteral("1000"));
        if (selLength < 0)
            field.setCursorPosition(selStart);
        else
            field.setSelection(selStart, selLength);
        QTest::keyClick(&field, Qt::Key(key));
        QTEST(field.Text(), "text");
    }

    void twipsGeometry()
    {
        UniButton b;
        // Move takes twips, at 15 to the pixel here: 690 / 15 = 46, 210 / 15 = 14, 1110 / 15 = 74
        // and 495 / 15 = 33. Width() answers in twips again, geometry() in pixels.
        b.Move(690, 210, 1110, 495);
        QCOMPARE(b.geometry(), QRect(46, 14, 74, 33));
        QCOMPARE(b.Width(), 1110);
    }

    void symbolGlyphs_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("wingdings check") << "Wingdings" << "ü" << "\u2714";
        // The lower-case name also checks that the font is recognised whatever its case.
        QTest::newRow("wingdings cross") << "wingdings" << "û" << "\u2718";
        QTest::newRow("marlett close") << "Marlett" << "r" << "\u2715";
        QTest::newRow("marlett minimize") << "Marlett" << "0" << "\u2581";
        QTest::newRow("plain font untouched") << "Tahoma" << "ü" << "ü";
    }
    void symbolGlyphs()
    {
        QFETCH(QString, font);
        QFETCH(QString, caption);
        QTEST(FontMap::displayText(font, caption), "drawn");
        // The stand-in family itself has the glyph, not a fallback font.
        FontMap::registerFonts();
        const QRawFont raw = QRawFont::fromFont(FontMap::font(font, 20.25, false));
        // QTEST reads the column without declaring a variable, so it is fetched here for the glyph
        // check.
        QFETCH(QString, drawn);
        QVERIFY2(raw.supportsCharacter(drawn.at(0)), qPrintable(raw.familyName()));
    }

    void fontNamesMapToInstalledFamilies()
    {
        FontMap::registerFonts();
        for (const char* face : {"Tahoma", "Comic Sans MS", "MS Gothic", "MS Mincho", "Gulim", "Arial Unicode MS",
                                 "Microsoft YaHei", "Microsoft jhengHei", "Malgun Gothic"}) {
            const QString family = FontMap::familyFor(QString::fromLatin1(face));
            QVERIFY2(!family.isEmpty(), face);
            QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family));
        }
        // Kana are drawn from a Japanese font whatever the face.
        const QFontMetrics fm(FontMap::font(QStringLiteral("Tahoma"), 19, false));
        // U+3042 is the Hiragana letter A. Either the mapped font has it, or the Japanese family
        // must be installed for Qt to fall back on.
        QVERIFY(fm.inFontUcs4(0x3042) || QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")));
    }
};

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
