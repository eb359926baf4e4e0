/*
 * Checks AboutView's version text and page contents: versionText fills a missing or empty part
 * with a question mark, and the page shows this build's version, its section headings and a
 * license text spelled one way throughout.
 */
#include "app/shell/about_view.h"

#include <QLabel>
#include <QTest>

#include <optional>

namespace veltoria {

class AboutViewTest : public QObject {
    Q_OBJECT

private slots:
    void versionShowsMissingPartsAsQuestionMarks_data() {
        QTest::addColumn<std::optional<QString>>("shortVersion");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("text");
        using Text = std::optional<QString>;
        // Rows trace versionText: "1.0" and "7" give "1.0 (7)"; an empty version counts as
        // missing, giving "? (7)" just as an absent one would.
        QTest::newRow("both") << Text("1.0") << Text("7") << "1.0 (7)";
        QTest::newRow("no build number") << Text("1.0") << Text() << "1.0 (?)";
        QTest::newRow("neither") << Text() << Text() << "? (?)";
        QTest::newRow("empty version") << Text("") << Text("7") << "? (7)";
    }

    void versionShowsMissingPartsAsQuestionMarks() {
        QFETCH(std::optional<QString>, shortVersion);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, text);
        QCOMPARE(AboutView::versionText(shortVersion, build), text);
    }

    void pageShowsThisBuildsVersionAndItsSections() {
        AboutView about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        auto* version = about.findChild<QLabel*>(QStringLiteral("version"));
        QVERIFY(version);
        // VELTORIA_VERSION and VELTORIA_BUILD_NUMBER are string literals joined at compile time,
        // so the label must match this build's values exactly.
        QCOMPARE(version->text(),
                 QStringLiteral("Version " VELTORIA_VERSION " (" VELTORIA_BUILD_NUMBER ")"));
        QStringList texts;
        // Gathers every label's text so the heading checks and the spelling check below cover the
        // whole page, not one label.
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Veltoria")));
        QVERIFY(texts.contains(QStringLiteral("Hardware")));
        QVERIFY(texts.contains(QStringLiteral("License")));

        // The licence it names is the one the repository carries, and it says where that is.
        const QString licence = about.findChild<QLabel*>(QStringLiteral("licence"))->text();
        QVERIFY(licence.contains(QStringLiteral("MIT License")));
        QVERIFY(licence.contains(QStringLiteral("the file LICENSE")));

        // One spelling throughout: the text under "License" used to say "licence".
        for (const QString& text : texts) {
            // Case-insensitive, so "Licence" at the start of a sentence or heading fails too.
            QVERIFY2(!text.contains(QStringLiteral("licence"), Qt::CaseInsensitive),
                     qPrintable(text));
        }
    }
};

} // namespace veltoria

// AboutView is a widget, so this test needs QTEST_MAIN's full application rather than a GUI-less
// one.
QTEST_MAIN(veltoria::AboutViewTest)
#include "about_view_test.moc"
