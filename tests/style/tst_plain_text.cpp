// The views draw text through PlainText alone: no QML file under src/ declares a Text, Label,
// TextEdit or TextArea of its own, or sets a text format, so no provider or guide string can be
// laid out as rich text (bold, coloured, or with pictures fetched from its addresses).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kSourceDir = QStringLiteral(TIRAVOND_SOURCE_DIR);
const QString kPlainText = QStringLiteral("style/PlainText.qml");

QStringList qmlFiles()
{
    QStringList files;
    QDirIterator it(kSourceDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(kSourceDir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The file without its comments and string literals, which may mention any of the names.
QString codeOf(const QString &relative)
{
    QFile file(kSourceDir + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression noise(QStringLiteral(R"(//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return text.replace(noise, QStringLiteral(" "));
}

// Object declarations (plain, qualified or as an inline component's base) of a text type.
QStringList textDeclarations(const QString &code)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"((?:^|[^\w.])(?:[A-Za-z_]\w*\.)?(Text|Label|TextEdit|TextArea)\s*\{)"));
    QStringList found;
    for (auto it = declaration.globalMatch(code); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

QStringList formatSettings(const QString &code)
{
    static const QRegularExpression setting(QStringLiteral(R"(\btextFormat\s*:\s*([\w.]+))"));
    QStringList found;
    for (auto it = setting.globalMatch(code); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void theRuleSeesTheViews()
    {
        const QStringList files = qmlFiles();
        QVERIFY(files.contains(kPlainText));
        QVERIFY(files.contains(QStringLiteral("browse/ChannelCard.qml")));
        QVERIFY(files.size() > 30);
        // What a stray element looks like to the rule, so the check itself is checked.
        QCOMPARE(textDeclarations(QStringLiteral("Item {\n Text { text: x }\n Controls.Label{}\n"
                                                 " component H: TextEdit {}\n PlainText {}\n x: Text.Wrap }")),
                 (QStringList{"Text", "Label", "TextEdit"}));
        QCOMPARE(formatSettings(QStringLiteral("PlainText { textFormat: Text.RichText }")),
                 QStringList{QStringLiteral("Text.RichText")});
    }

    void plainTextIsPlain()
    {
        const QString code = codeOf(kPlainText);
        QCOMPARE(textDeclarations(code), QStringList{QStringLiteral("Text")});
        QCOMPARE(formatSettings(code), QStringList{QStringLiteral("Text.PlainText")});
    }

    void viewsDeclareNoOtherText_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &file : qmlFiles()) {
            if (file != kPlainText)
                QTest::newRow(qPrintable(file)) << file;
        }
    }

    void viewsDeclareNoOtherText()
    {
        QFETCH(QString, file);
        const QString code = codeOf(file);
        QVERIFY(!code.isEmpty());
        QCOMPARE(textDeclarations(code), QStringList());
        QCOMPARE(formatSettings(code), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plain_text.moc"
