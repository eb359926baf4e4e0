#include "app/look/elided_label.h"
#include "app/look/navigation_bar.h"
#include "app/shell/content_view.h"
#include "app/shell/home_view.h"
#include "app/shell/settings_view.h"
#include "app/sound/mapping_view.h"
#include "app/sound/now_playing_card.h"
#include "app/sound/preset_card.h"
#include "app/sound/presets_view.h"
#include "tests/app/support/narrow_window.h"
#include "tests/app/support/shown_window.h"
#include "tests/support/temporary_folder.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <map>
#include <utility>
#include <vector>

namespace veltoria {

namespace {

const QString ellipsis(QChar(0x2026));
const QString shortName = QStringLiteral("Warm pad");

// The places that show a saved preset's name.
enum class Place { editor, settingsSound, home, cards };

// A name as one place shows it: the text drawn, the whole text, and the tip over it.
struct Shown {
    QString drawn;
    QString whole;
    QString tip;
};

// The window with one saved preset called `name`, which the instrument plays and the sound
// editor edits, at the desktop's text of `points` (the default for 0).
struct NamedWindow {
    test::DesktopFont font;
    test::TemporaryFolder folder; // for the saved preset
    test::ShownWindow w;

    NamedWindow(const QString& name, double points)
        : font(points), w(ConnectionCard::State::connected, folder.path()) {
        // A sound of its own, so that no built-in sound matches it and Home names the preset.
        DeviceConfig sound = w.rig.model->sound().draft();
        sound.set(VeltoParam::velocityMin, 99);
        w.rig.model->sound().choose(sound, SoundEditing::EditTarget::current());
        w.rig.run(0.3);
        w.rig.model->sound().saveAsNew(name.toStdString());
        w.settle();
    }

    // Brings the window to `place`.
    void open(Place place) {
        switch (place) {
        case Place::editor:
            w.open(AppTab::presets, {});
            w.view->presets()->savedCards().front()->editButton()->click();
            w.settle();
            return;
        case Place::settingsSound:
            w.open(AppTab::settings, {SettingsPage::mapping});
            return;
        case Place::home:
            w.open(AppTab::home, {});
            return;
        case Place::cards:
            w.open(AppTab::presets, {});
            return;
        }
    }

    // What `place`, open, shows of the name.
    std::vector<Shown> shown(Place place) const {
        switch (place) {
        case Place::editor:
            return {title(w.view->presets()), headline(w.view->presets()->editor())};
        case Place::settingsSound:
            return {title(w.view->settings()),
                    headline(qobject_cast<MappingView*>(w.view->settings()->currentView()))};
        case Place::home:
            return {label(w.view->home()->nowPlayingCard()->presetName())};
        case Place::cards: {
            // The card wraps a name over two lines, read here as one.
            const PresetCard* card = w.view->presets()->savedCards().front();
            QString drawn = card->shownName();
            drawn.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return {{drawn, card->face().name, card->cutTextTip()}};
        }
        }
        return {};
    }

    static Shown label(const ElidedLabel* label) {
        return {label->shownText(), label->text(), label->tip()};
    }
    static Shown title(const QWidget* page) {
        return label(page->findChild<NavigationBar*>()->titleLabel());
    }
    static Shown headline(const MappingView* editor) { return label(editor->headline()); }
};

} // namespace

} // namespace veltoria

Q_DECLARE_METATYPE(veltoria::Place)

namespace veltoria {

class PresetNameWidthTest : public QObject {
    Q_OBJECT

private slots:
    // A preset saved under a long name held the window as wide as the name, thousands of
    // pixels for one long word, with Save and most controls off screen.
    void aLongNameIsShortenedAndLeavesTheWindowsLeastWidthAlone_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        const std::pair<const char*, Place> places[] = {{"sound editor", Place::editor},
                                                        {"Settings, sound", Place::settingsSound},
                                                        {"Home", Place::home},
                                                        {"preset cards", Place::cards}};
        const std::pair<const char*, QString> names[] = {
            {"one long word", QStringLiteral("Windchime").repeated(34)},
            {"long with spaces",
             QStringLiteral("Slow evening strings over the warm drone of a distant harmony")}};
        for (const auto& [placeName, place] : places) {
            for (const auto& [nameName, name] : names) {
                for (const double points : {0.0, 14.0}) {
                    QByteArray row = QByteArray(placeName) + ", " + nameName;
                    if (points > 0) {
                        row += " at 14 pt";
                    }
                    QTest::newRow(row.constData()) << place << name << points;
                }
            }
        }
    }
    void aLongNameIsShortenedAndLeavesTheWindowsLeastWidthAlone() {
        QFETCH(Place, place);
        QFETCH(double, points);
        const Reference& reference = withAShortName(place, points);
        // The short name is shown whole, with no tip.
        for (const Shown& shown : reference.shown) {
            QCOMPARE(shown.drawn, shown.whole);
            QVERIFY(shown.tip.isEmpty());
        }

        QFETCH(QString, name);
        NamedWindow named(name, points);
        named.open(place);
        test::narrowTo(named.w, 0);
        QCOMPARE(named.w.view->width(), reference.leastWidth);
        const QStringList cut = test::cutOff(named.w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        // Shortened where it does not fit, and whole in the tip; one long word never fits.
        const bool oneWord = !name.contains(QLatin1Char(' '));
        for (const Shown& shown : named.shown(place)) {
            QVERIFY2(shown.whole.contains(name), qPrintable(shown.whole));
            QVERIFY2(shown.drawn != shown.whole || !oneWord, qPrintable(shown.drawn));
            if (shown.drawn != shown.whole) {
                QVERIFY2(shown.drawn.endsWith(ellipsis), qPrintable(shown.drawn));
                QVERIFY2(shown.tip.contains(shown.whole), qPrintable(shown.tip));
            }
        }
    }

private:
    // The window at a place with a short name: its least width and what it shows there.
    struct Reference {
        int leastWidth;
        std::vector<Shown> shown;
    };

    const Reference& withAShortName(Place place, double points) {
        const auto known = references_.find({place, points});
        if (known != references_.end()) {
            return known->second;
        }
        NamedWindow named(shortName, points);
        named.open(place);
        test::narrowTo(named.w, 0);
        return references_[{place, points}] = {named.w.view->width(), named.shown(place)};
    }

    std::map<std::pair<Place, double>, Reference> references_;
};

} // namespace veltoria

QTEST_MAIN(veltoria::PresetNameWidthTest)
#include "preset_name_width_test.moc"
