// The question count field of a drill through the real window: what may be
// typed or inserted into it, its correction, and a stored count.
#include "DrillFixture.h"

#include <QClipboard>
#include <QMimeData>

using namespace sw;
using namespace sw::test;

class DrillCountTest : public QObject {
    Q_OBJECT

    DrillFixture fx;

private slots:
    void init() { fx.reset(); }

    // What the key filter lets through, and the correction on leaving the
    // field, which comes before the start reads the count.
    void countField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("questions");
        QTest::newRow("5 becomes 10") << "5" << "5" << 0 << 10;
        QTest::newRow("letters refused") << "2a0x" << "20" << 2 << 20;
        QTest::newRow("1000") << "1000" << "1000" << 0 << 1000;
        QTest::newRow("four characters at most") << "10000" << "1000" << 0 << 1000;
        QTest::newRow("1234 corrected") << "1234" << "1234" << 0 << 1000;
        QTest::newRow("backspace edits") << "45\b6" << "46" << 0 << 46;
        QTest::newRow("nothing left") << "7\b" << "" << 0 << 10;
    }
    void countField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        QFETCH(int, questions);
        fx.settle(100);
        fx.load();
        fx.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        TextBox* tMax = fx.t().tMax;
        fx.t().lRest->setCaption(QStringLiteral("7"));
        fx.click(tMax);
        QTRY_COMPARE(tMax->selectedText(), QStringLiteral("100"));  // the whole text, once focused
        for (QChar ch : typed) {
            if (ch == u'\b')
                QTest::keyClick(tMax, Qt::Key_Backspace);
            else
                QTest::keyClicks(tMax, QString(ch));
        }
        QCOMPARE(tMax->Text(), text);
        QCOMPARE(fx.platform.beeps, beeps);
        QCOMPARE(fx.t().lRest->Caption(), QStringLiteral("0"));

        fx.pressStart();
        QCOMPARE(fx.t().ckStart->Value(), 1);
        QCOMPARE(tMax->Text(), QString::number(questions));
        QCOMPARE(fx.drill().session.QuestionList.size(), questions);
        QCOMPARE(fx.t().lRest->Caption(), QString::number(questions));
    }

    // Text that enters the field other than by typing passes the same
    // filter: the pasted "50x" of a user must not become a count of 50.
    void countFieldInsertions_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        for (const char* how : {"Ctrl+V", "Shift+Insert", "menu paste", "middle click", "drop", "input method"}) {
            QTest::addRow("%s digits", how) << how << "50" << "50" << 0;
            QTest::addRow("%s 1000", how) << how << "1000" << "1000" << 0;
            QTest::addRow("%s with a letter", how) << how << "50x" << "" << 1;
            QTest::addRow("%s too long", how) << how << "10000" << "" << 0;
        }
        QTest::newRow("Ctrl+X cuts like Delete") << "Ctrl+X" << "" << "1" << 0;
    }
    void countFieldInsertions()
    {
        QFETCH(QString, how);
        QFETCH(QString, inserted);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        QClipboard* clip = QGuiApplication::clipboard();
        if (how == QLatin1String("middle click") && !clip->supportsSelection())
            QSKIP("no selection clipboard on this platform");
        fx.settle(100);
        fx.load();
        fx.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        TextBox* tMax = fx.t().tMax;
        fx.click(tMax);
        QTRY_COMPARE(tMax->selectedText(), QStringLiteral("100"));
        // Ctrl+X cuts the selected "00"; every other way fills the empty field.
        tMax->setText(how == QLatin1String("Ctrl+X") ? QStringLiteral("100") : QString());
        tMax->setSelection(1, 2);
        clip->setText(inserted);
        if (how == QLatin1String("Ctrl+V")) {
            QTest::keyClick(tMax, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("Shift+Insert")) {
            QTest::keyClick(tMax, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == QLatin1String("Ctrl+X")) {
            QTest::keyClick(tMax, Qt::Key_X, Qt::ControlModifier);
        } else if (how == QLatin1String("menu paste")) {
            tMax->paste();  // what the context menu's entry calls
        } else if (how == QLatin1String("middle click")) {
            clip->setText(inserted, QClipboard::Selection);
            QTest::mouseClick(tMax, Qt::MiddleButton);
        } else if (how == QLatin1String("drop")) {
            QMimeData data;
            data.setText(inserted);
            const QPointF at = tMax->rect().center();
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tMax, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tMax, &drop);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(inserted);
            QCoreApplication::sendEvent(tMax, &commit);
        }
        QCOMPARE(tMax->Text(), text);
        QCOMPARE(fx.platform.beeps, beeps);
        QVERIFY(!tMax->Text().contains(u'x'));
    }

    // A stored count is used as it is until the field has had the focus;
    // none at all gets the field's correction first.
    void storedCount_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("questions");
        QTest::newRow("empty") << "" << 10;
        QTest::newRow("zero") << "0" << 10;
        QTest::newRow("5 unchanged") << "5" << 5;
        QTest::newRow("leading digits of 50x") << "50x" << 50;
        QTest::newRow("a word counts 0") << "abc" << 10;
        QTest::newRow("2000 corrected") << "2000" << 1000;
        QTest::newRow("10^9 corrected") << "1000000000" << 1000;
    }
    void storedCount()
    {
        QFETCH(QString, stored);
        QFETCH(int, questions);
        fx.settle();
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.NumOfQuest"), stored);
        fx.load();
        fx.pressStart();
        QCOMPARE(fx.t().ckStart->Value(), 1);
        QCOMPARE(fx.drill().N(), questions);
        QCOMPARE(fx.drill().session.QuestionList.size(), questions);
        QCOMPARE(fx.drill().session.RestCount, questions);
        for (int q = 0; q < questions; ++q)
            fx.answerRight();
        QCOMPARE(fx.boxes(QStringLiteral(" ERGEBNIS:")).size(), 1);
    }

    // A source may give fewer questions than the count asks for (only the
    // few that are due): the drill asks those, shows their number as the
    // rest and rates by it.
    void sourceGivesFewerThanTheCount()
    {
        fx.settle(10);
        fx.kind.source = QuestionSource::Weak;
        fx.create();
        int askedFor = 0;
        fx.window->setWeakQuestions([&](const QList<int>& pool, int n, const DrillFilter&) {
            askedFor = n;
            return pool.mid(0, 3);
        });
        fx.load();
        fx.pressStart();
        QCOMPARE(askedFor, 10);
        QCOMPARE(fx.drill().session.QuestionList, fx.view().SelList.mid(0, 3));
        QStringList rests{fx.t().lRest->Caption()};
        fx.answerWrong();
        for (int q = 0; q < 3; ++q) {
            fx.answerRight();
            rests << fx.t().lRest->Caption();
        }
        QCOMPARE(rests, (QStringList{"3", "2", "1", "0"}));
        QCOMPARE(fx.t().ckStart->Value(), 0);
        const QList<ShownBox> result = fx.boxes(QStringLiteral(" ERGEBNIS:"));
        QCOMPARE(result.size(), 1);
        QVERIFY2(result[0].text.contains(QStringLiteral(" 1 Fehler  und damit  66")), qPrintable(result[0].text));
    }
};

QTEST_MAIN(DrillCountTest)
#include "test_drill_count.moc"
