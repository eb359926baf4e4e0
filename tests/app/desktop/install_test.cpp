/*
 * Installs the built program once into a temporary prefix, as the install script does, then checks
 * what landed there. Its ELF files must carry no debug sections, and the installed program must
 * print its version. The desktop entry, icons and metadata must name it consistently and pass the
 * desktop validators when those are present. initTestCase must run first; every later slot only
 * reads files under prefix_, which lives as long as the test object.
 */
#include "tests/support/temporary_folder.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>

#include <filesystem>
#include <vector>

namespace veltoria {

namespace fs = std::filesystem;

namespace {

/// Generous: installing copies the whole program, on a busy machine.
constexpr int patience = 120000;
// The build's application id names the desktop entry, the icon files and the metadata file alike,
// and is the Icon key's expected value.
const QString id = QStringLiteral(VELTORIA_APP_ID);

QString qtPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// Runs `program` with `arguments`; its output, or a text that says why it failed.
struct Outcome {
    bool ok = false;
    QString output;
};
Outcome run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged channels put standard error into the output, so failure messages reach QVERIFY2, and
    // any warning also breaks exact output comparisons.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(patience);
    const QString output = QString::fromLocal8Bit(process.readAll());
    // ok needs all three: finishing within patience, a normal exit and code 0. A program that
    // cannot start never finishes, so it also gives false.
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            output};
}

/// The names of the sections of the ELF file `file`, as binutils' readelf lists them.
QStringList sectionNames(const fs::path& file) {
    // --wide keeps long section names from being cut short.
    const Outcome listing =
        run(QStringLiteral(VELTORIA_READELF),
            {QStringLiteral("--section-headers"), QStringLiteral("--wide"), qtPath(file)});
    QStringList names;
    // "  [27] .debug_info   PROGBITS   …": the name follows the section's number.
    const QRegularExpression row(QStringLiteral(R"(^\s*\[\s*\d+\]\s+(\S+))"));
    // If readelf fails, its error text matches no row and the list comes back empty.
    for (const QString& line : listing.output.split(QLatin1Char('\n'))) {
        if (const auto match = row.match(line); match.hasMatch()) {
            names << match.captured(1);
        }
    }
    return names;
}

/// The "key=value" lines of a desktop entry's main group.
QMap<QString, QString> entryKeys(const fs::path& file) {
    QFile entry(qtPath(file));
    QMap<QString, QString> keys;
    if (!entry.open(QIODevice::ReadOnly)) {
        return keys;
    }
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without '=' or starting with it, such as the group header. A
        // later key replaces an earlier one of the same name.
        if (equals > 0) {
            keys.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return keys;
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    // Installed as scripts/install does it.
    void initTestCase() {
        const Outcome install =
            run(QStringLiteral(VELTORIA_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(VELTORIA_BUILD_DIR),
                 QStringLiteral("--prefix"), qtPath(prefix_.path()), QStringLiteral("--strip")});
        // A failure here stops the run before any other slot, since each of them reads the
        // installed files.
        QVERIFY2(install.ok, qPrintable(install.output));
    }

    // The installed program used to carry its debug information: 105 MB instead of 3.
    void theProgramAndItsLibrariesAreInstalledWithoutDebugInformation() {
        QFile script(QStringLiteral(VELTORIA_SOURCE_DIR "/scripts/install"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        // With multiline matching, ^ and $ match at each line, so the script needs one line
        // starting with cmake --install and ending with --strip, like the call in initTestCase.
        const QRegularExpression installs(QStringLiteral(R"(^cmake --install .* --strip$)"),
                                          QRegularExpression::MultilineOption);
        QVERIFY2(installs.match(QString::fromUtf8(script.readAll())).hasMatch(),
                 "scripts/install installs without --strip");

        // The program's own libraries, in a shared build.
        std::vector<fs::path> files = {prefix_ / "bin/veltoria"};
        if (fs::is_directory(prefix_ / "lib")) {
            for (const auto& entry : fs::recursive_directory_iterator(prefix_ / "lib")) {
                // is_regular_file follows links, so the symlink check keeps a library from being
                // read once per link name.
                if (entry.is_regular_file() && !entry.is_symlink()) {
                    files.push_back(entry.path());
                }
            }
        }
        for (const fs::path& file : files) {
            const QStringList sections = sectionNames(file);
            // Requiring .text stops an empty listing, which a failed readelf gives, from passing
            // the debug check vacuously.
            QVERIFY2(sections.contains(QStringLiteral(".text")), file.c_str());
            for (const QString& section : sections) {
                // Both plain and compressed debug sections fail the check.
                QVERIFY2(!section.startsWith(QStringLiteral(".debug_")) &&
                             !section.startsWith(QStringLiteral(".zdebug_")),
                         qPrintable(qtPath(file) + QStringLiteral(": ") + section));
            }
        }
    }

    void theProgramRunsFromThePrefix() {
        const fs::path program = prefix_ / "bin/veltoria";
        QVERIFY(fs::is_regular_file(program));
        const Outcome version = run(qtPath(program), {QStringLiteral("--version")});
        QVERIFY2(version.ok, qPrintable(version.output));
        // The comparison is exact, newline included, and with merged channels any line on standard
        // error also fails it.
        QCOMPARE(version.output, QStringLiteral("Veltoria " VELTORIA_VERSION "\n"));
    }

    void theDesktopEntryStartsItAndNamesItsWindowAndIcon() {
        const auto keys =
            entryKeys(prefix_ / "share/applications" / (id + ".desktop").toStdString());
        // Exec must be exactly the absolute installed path, with no arguments.
        QCOMPARE(keys.value(QStringLiteral("Exec")), qtPath(prefix_ / "bin/veltoria"));
        QCOMPARE(keys.value(QStringLiteral("Icon")), id);
        QCOMPARE(keys.value(QStringLiteral("Categories")),
                 QStringLiteral("AudioVideo;Audio;Midi;"));
        // The window's class is the application's name.
        QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), QStringLiteral(VELTORIA_APP_NAME));
    }

    void theIconComesScalableAndAtEachSize() {
        const fs::path hicolor = prefix_ / "share/icons/hicolor";
        QSvgRenderer scalable(qtPath(hicolor / "scalable/apps" / (id + ".svg").toStdString()));
        QVERIFY(scalable.isValid());
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString folder = QStringLiteral("%1x%1").arg(size);
            const QImage picture(
                qtPath(hicolor / folder.toStdString() / "apps" / (id + ".png").toStdString()));
            // A missing or unreadable file loads as a null image of size 0x0, so this also checks
            // that each size exists.
            QCOMPARE(picture.size(), QSize(size, size));
        }
    }

    void theMetadataNamesTheEntry() {
        QFile metainfo(qtPath(prefix_ / "share/metainfo" / (id + ".metainfo.xml").toStdString()));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(metainfo.readAll());
        // The id and the launchable tie the metadata to the desktop entry file of the same id.
        QVERIFY(text.contains(QStringLiteral("<id>%1</id>").arg(id)));
        QVERIFY(text.contains(
            QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(id)));
    }

    void theDesktopsValidatorsAcceptTheEntryAndTheMetadata_data() {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                       << QStringList{qtPath(prefix_ / "share/applications" /
                                                             (id + ".desktop").toStdString())};
        QTest::newRow("metadata") << QStringLiteral("appstreamcli")
                                  << QStringList{QStringLiteral("validate"),
                                                 QStringLiteral("--no-net"),
                                                 qtPath(prefix_ / "share/metainfo" /
                                                        (id + ".metainfo.xml").toStdString())};
    }
    void theDesktopsValidatorsAcceptTheEntryAndTheMetadata() {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        const QString program = QStandardPaths::findExecutable(validator);
        // A validator that is not on the PATH skips the row instead of failing it.
        if (program.isEmpty()) {
            QSKIP(qPrintable(validator + QStringLiteral(" is not installed (scripts/setup "
                                                        "--tests installs it)")));
        }
        const Outcome validation = run(program, arguments);
        QVERIFY2(validation.ok, qPrintable(validation.output));
    }

private:
    // Made with the test object, before initTestCase, and shared by every slot.
    test::TemporaryFolder prefix_{"veltoria-prefix"};
};

} // namespace veltoria

QTEST_MAIN(veltoria::InstallTest)
#include "install_test.moc"
