/*
 * Checks how FailureNote splits a message. The text up to and including the first full stop that
 * ends a sentence goes to the statement label, and the rest goes to the help label. The help label
 * is hidden when there is no rest. Each row sets the text on one note and compares text() and both
 * labels.
 */
#include "app/look/failure_note.h"
#include "app/look/icon_label.h"

#include <QLabel>
#include <QTest>

namespace veltoria {

class FailureNoteTest : public QObject {
    Q_OBJECT

private slots:
    // Without a sentence-ending stop the whole text is the statement; a colon does not split the
    // text.
    void theFirstSentenceIsTheFailureAndTheRestTheHelp_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("help");
        QTest::newRow("one sentence") << "Could not listen to the selected source."
                                      << "Could not listen to the selected source."
                                      << "";
        QTest::newRow("no full stop") << "ALSA snd_seq_open failed (error -2)"
                                      << "ALSA snd_seq_open failed (error -2)"
                                      << "";
        QTest::newRow("advice after it")
            << "MIDI is unavailable: ALSA snd_seq_open failed (error -2). The ALSA sequencer is "
               "missing. Load it and start again."
            << "MIDI is unavailable: ALSA snd_seq_open failed (error -2)."
            << "The ALSA sequencer is missing. Load it and start again.";
        // The stops inside "0.5.0" are followed by digits and not a space, so the statement ends
        // at "failed.".
        QTest::newRow("a stop inside a word is no end") << "Version 0.5.0 failed. Update it."
                                                        << "Version 0.5.0 failed."
                                                        << "Update it.";
    }
    void theFirstSentenceIsTheFailureAndTheRestTheHelp() {
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, help);
        FailureNote note(Qt::red, TextStyle::body);
        note.setText(text);
        QCOMPARE(note.text(), text);
        QCOMPARE(note.statementLabel()->text(), statement);
        QCOMPARE(note.helpLabel()->text(), help);
        // The help label is hidden exactly when its text is empty.
        QCOMPARE(note.helpLabel()->isHidden(), help.isEmpty());
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::FailureNoteTest)
#include "failure_note_test.moc"
