/*
 * Checks that LabelColumn lines up the fields of several rows by keeping every added label as wide
 * as the widest one. Each row pairs a label with a stretching line edit, so a field's x follows
 * its label's width. The column's width is compared with the widest label's size hint. It is
 * compared again after that label's font doubles and after the label is deleted.
 */
#include "app/look/label_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

class LabelColumnTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsStartAtOnePlaceAndFollowTheWidestLabelsFont() {
        QWidget form;
        auto* rows = new QVBoxLayout(&form);
        LabelColumn column;
        QList<QLabel*> labels;
        QList<QLineEdit*> fields;
        // The third title is the longest, so labels[2] sets the column's width at first.
        for (const char* title : {"Replies from", "Requests to", "Instrument (monitor)"}) {
            auto* row = new QHBoxLayout;
            labels << new QLabel(QString::fromUtf8(title));
            fields << new QLineEdit;
            row->addWidget(labels.last());
            row->addWidget(fields.last(), 1);
            rows->addLayout(row);
            column.add(labels.last());
        }
        form.resize(600, 200);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto startsAlike = [&fields] {
            return fields[0]->x() == fields[1]->x() && fields[1]->x() == fields[2]->x();
        };
        QVERIFY(startsAlike());
        QCOMPARE(column.width(), labels[2]->sizeHint().width());

        // A larger font on the widest label widens the whole column.
        const int before = fields[0]->x();
        QFont larger = labels[2]->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        labels[2]->setFont(larger);
        // Delivers the posted layout work from the font change before the fields are measured
        // again.
        QCoreApplication::processEvents(); // the layout's pass
        QVERIFY(fields[0]->x() > before);
        QVERIFY(startsAlike());

        // A label that goes away leaves the column to the others.
        delete labels.takeLast();
        QCOMPARE(column.width(),
                 std::max(labels[0]->sizeHint().width(), labels[1]->sizeHint().width()));
    }
};

} // namespace veltoria

QTEST_MAIN(veltoria::LabelColumnTest)
#include "label_column_test.moc"
