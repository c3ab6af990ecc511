// Two rules of the views, checked on the QML sources under src/:
// - text is drawn through PlainText alone: no file declares a Text, Label, TextEdit or TextArea of
//   its own, or sets a text format, so no provider or guide string can be laid out as rich text
//   (bold, coloured, or with pictures fetched from its addresses);
// - pictures are drawn through ProviderImage alone (the brand logo from the resources and the
//   glow pictures of the shadows aside), so no provider address (a stored file: logo among them)
//   reaches an Image past the image loader.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kSourceDir = QStringLiteral(TIRAVOND_SOURCE_DIR);
const QString kPlainText = QStringLiteral("style/PlainText.qml");
const QString kProviderImage = QStringLiteral("style/ProviderImage.qml");
const QString kBrandLogo = QStringLiteral("style/BrandLogo.qml");
const QString kGlow = QStringLiteral("style/QuelmGlow.qml");

QStringList qmlFiles()
{
    QStringList files;
    QDirIterator it(kSourceDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(kSourceDir).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString textOf(const QString &relative)
{
    QFile file(kSourceDir + QLatin1Char('/') + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The file without its comments and string literals, which may mention any of the names.
QString codeOf(const QString &relative)
{
    QString text = textOf(relative);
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

// Object declarations of a picture type.
QStringList imageDeclarations(const QString &code)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"((?:^|[^\w.])(?:[A-Za-z_]\w*\.)?(Image|AnimatedImage|BorderImage)\s*\{)"));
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

class TestViewRules : public QObject {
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
        QCOMPARE(imageDeclarations(QStringLiteral("Item { Image {}\n ProviderImage {}\n Q.BorderImage{} x: Image.Ready }")),
                 (QStringList{"Image", "BorderImage"}));
    }

    void plainTextIsPlain()
    {
        const QString code = codeOf(kPlainText);
        QCOMPARE(textDeclarations(code), QStringList{QStringLiteral("Text")});
        QCOMPARE(formatSettings(code), QStringList{QStringLiteral("Text.PlainText")});
    }

    // The files that may declare an Image: the provider's picture, the brand logo, which shows
    // the bundled picture and nothing else, and the glow, which shows the glow pictures alone.
    void picturesHaveTheirPlaces()
    {
        QCOMPARE(imageDeclarations(codeOf(kProviderImage)), QStringList{QStringLiteral("Image")});
        QCOMPARE(imageDeclarations(codeOf(kBrandLogo)), QStringList{QStringLiteral("Image")});
        const QString logo = textOf(kBrandLogo);
        QCOMPARE(logo.count(QStringLiteral("source:")), 1);
        QVERIFY(logo.contains(QStringLiteral("source: \"qrc:/")));
        QCOMPARE(imageDeclarations(codeOf(kGlow)), (QStringList{QStringLiteral("BorderImage"), QStringLiteral("Image")}));
        // Every picture of the glow is its one address from the glow pictures.
        const QString glow = textOf(kGlow);
        QCOMPARE(glow.count(QStringLiteral("GlowPictures.address(")), 1);
        static const QRegularExpression source(QStringLiteral(R"(\bsource:\s*([^;\n]+))"));
        for (auto it = source.globalMatch(glow); it.hasNext();) {
            const QString value = it.next().captured(1).trimmed();
            QVERIFY2(value == QStringLiteral("look.shape.picture") || value == QStringLiteral("modelData.address"),
                     qPrintable(value));
        }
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

    void viewsDeclareNoOtherPicture_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &file : qmlFiles()) {
            if (file != kProviderImage && file != kBrandLogo && file != kGlow)
                QTest::newRow(qPrintable(file)) << file;
        }
    }

    void viewsDeclareNoOtherPicture()
    {
        QFETCH(QString, file);
        QCOMPARE(imageDeclarations(codeOf(file)), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestViewRules)
#include "tst_view_rules.moc"
