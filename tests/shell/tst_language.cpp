/*
 * Exercises the interface language: picking a supported code from the system's list, applying it
 * to locale, direction and translations, and keeping the user's choice in a file. The tests share
 * one process-wide Language object and one temporary directory that takes the place of the app's
 * own. The stored choice is deleted before each test, but the applied language carries over, so
 * tests whose result depends on it apply one first.
 */
#include "shell/language.h"

#include "core/platform/app_dirs.h"
#include "core/ui_text.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace tiravond;

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test runs init before every test function and data row, and skips the function when
        // init fails, so no test body runs without the directories redirected.
        QVERIFY(m_dir.isValid());
        AppDirs::setOverrideForTests(m_dir.path(), m_dir.path());
        QFile::remove(m_dir.filePath(QStringLiteral("language")));
    }
    void cleanupTestCase()
    {
        Language::instance()->apply(QStringLiteral("en"));
        AppDirs::setOverrideForTests({}, {});
    }

    void systemLanguage_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("expected");
        QTest::newRow("urdu") << QStringList{QStringLiteral("ur-PK")} << "ur";
        // The list is in order of preference: en-GB already matches by its language part, so hi-IN
        // is not chosen.
        QTest::newRow("first known wins") << QStringList{QStringLiteral("en-GB"), QStringLiteral("hi-IN")} << "en";
        QTest::newRow("unknown skipped") << QStringList{QStringLiteral("fr-FR"), QStringLiteral("ar-EG")} << "ar";
        QTest::newRow("underscore and case") << QStringList{QStringLiteral("HI_in")} << "hi";
        QTest::newRow("none known") << QStringList{QStringLiteral("de"), QStringLiteral("ja-JP")} << "en";
        QTest::newRow("empty") << QStringList{} << "en";
    }
    void systemLanguage()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, expected);
        QCOMPARE(Language::systemLanguage(uiLanguages), expected);
    }

    // Applying sets the locale (digits included), the layout direction and the code together.
    void applySetsLocaleAndDirection_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("five"); // QLocale().toString(5)
        QTest::newRow("english") << "en" << "en" << false << "5";
        QTest::newRow("urdu") << "ur" << "ur" << true << "5";
        QTest::newRow("hindi") << "hi" << "hi" << false << "5";
        // Arabic is the one row with other digits: U+0665 is the Arabic-Indic five, while Urdu,
        // also right to left, keeps 5.
        QTest::newRow("arabic") << "ar" << "ar" << true << QStringLiteral("\u0665");
        QTest::newRow("unknown is english") << "xx" << "en" << false << "5";
    }
    void applySetsLocaleAndDirection()
    {
        QFETCH(QString, code);
        QFETCH(QString, applied);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, five);
        Language *language = Language::instance();
        QSignalSpy changed(language, &Language::changed);
        // Earlier rows have already changed the shared object, so the revision is compared with
        // its value just before apply, not with a fixed number.
        const int revision = language->revision();
        language->apply(code);
        QCOMPARE(language->code(), applied);
        QCOMPARE(language->rightToLeft(), rightToLeft);
        QCOMPARE(QGuiApplication::layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(QLocale().toString(5), five);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(language->revision(), revision + 1);
    }

    // English's plural forms come from its own compiled file.
    void englishPluralForms()
    {
        Language::instance()->apply(QStringLiteral("en"));
        // %Ln inserts the count, but the singular comes from the loaded translation; without one
        // the source text would give "1 seconds".
        QCOMPARE(QCoreApplication::translate("tiravond", "%Ln seconds", "", 1), QStringLiteral("1 second"));
        QCOMPARE(QCoreApplication::translate("tiravond", "%Ln seconds", "", 30), QStringLiteral("30 seconds"));
    }

    void choiceIsStored()
    {
        QCOMPARE(Language::storedChoice(), QString());
        QVERIFY(Language::instance()->choose(QStringLiteral("hi")));
        QCOMPARE(Language::storedChoice(), QStringLiteral("hi"));
        QCOMPARE(Language::startLanguage(), QStringLiteral("hi"));
        QVERIFY(Language::instance()->choose(QStringLiteral("ar")));
        QCOMPARE(Language::startLanguage(), QStringLiteral("ar"));
    }

    // A damaged or foreign file is no choice: the start falls back to the system's language.
    void damagedChoiceIsIgnored()
    {
        QFile file(m_dir.filePath(QStringLiteral("language")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xff\xfe garbage that is no language");
        // Closing flushes the buffered bytes, so storedChoice finds them on disk.
        file.close();
        QCOMPARE(Language::storedChoice(), QString());
        // QLocale::system() does not follow the default locale that earlier tests changed, so the
        // expected value depends only on the machine.
        QCOMPARE(Language::startLanguage(), Language::systemLanguage(QLocale::system().uiLanguages()));
    }

    // The values the client writes: English keeps its fixed forms, Arabic writes its digits.
    void localeValues()
    {
        Language::instance()->apply(QStringLiteral("en"));
        QCOMPARE(dayText(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
        QCOMPARE(clockText(QTime(21, 5)), QStringLiteral("9:05 PM"));
        Language::instance()->apply(QStringLiteral("ar"));
        // The hour 21 becomes 9, so the first four characters are one hour digit, the colon and
        // two minute digits; the day period after them is left unchecked.
        QCOMPARE(clockText(QTime(21, 5)).left(4), QStringLiteral("\u0669:\u0660\u0665"));
        QVERIFY(dayText(QDate(2026, 3, 7)).contains(QStringLiteral("\u0662\u0660\u0662\u0666")));
        Language::instance()->apply(QStringLiteral("ur"));
        QVERIFY(dayText(QDate(2026, 3, 7)).contains(QStringLiteral("\u0645\u0627\u0631\u0686"))); // March
    }

private:
    QTemporaryDir m_dir;
};

// The layout direction belongs to QGuiApplication, so these tests need a GUI application; the
// guiless main would create only a QCoreApplication.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
