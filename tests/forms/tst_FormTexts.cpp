/*
 * Tests three helpers that walk a form's child controls: TrimFormTexts, ClearFormTexts and
 * SetFormReadOnly. The Form fixture builds one control of each kind, plus a line edit nested in a
 * group box, a custom widget whose properties are spelled differently, a table and a child dialog.
 * The expectations are that text-editing controls, including nested ones and OddEdit, are changed.
 * Labels, buttons, group titles, table cells and controls inside the separate dialog window are
 * left alone.
 */
#include "FormTexts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

// A control of someone else's making whose properties are spelled differently.
class OddEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
public:
    using QWidget::QWidget;
    // OddEdit is no QLineEdit, so the tests expect the helpers to reach it through its capitalised
    // Text and ReadOnly properties.
    QString text() const { return m_text; }
    void setText(const QString &t) { m_text = t; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }

private:
    QString m_text;
    bool m_readOnly = false;
};

// A small edit form with one of each kind of control.
struct Form {
    // The form must stay the first member: members are initialised in declaration order, and every
    // initialiser below passes &form as the parent. The controls are deleted along with the form.
    QWidget form;
    QLineEdit *edit = new QLineEdit(QStringLiteral("  名称 "), &form);
    QComboBox *editableCombo = new QComboBox(&form);
    QComboBox *listCombo = new QComboBox(&form);
    QPlainTextEdit *memo = new QPlainTextEdit(QStringLiteral("\n 备注 \n"), &form);
    QTextEdit *rich = new QTextEdit(&form);
    QSpinBox *spin = new QSpinBox(&form);
    QDoubleSpinBox *dspin = new QDoubleSpinBox(&form);
    QDateEdit *date = new QDateEdit(QDate(2012, 10, 1), &form);
    QLabel *label = new QLabel(QStringLiteral(" 标签 "), &form);
    QPushButton *button = new QPushButton(QStringLiteral(" 保存 "), &form);
    QGroupBox *group = new QGroupBox(QStringLiteral("组"), &form);
    // This edit's parent is the group box, not the form, so it checks that the helpers descend
    // into containers.
    QLineEdit *nested = new QLineEdit(QStringLiteral(" 内 "), group);
    OddEdit *odd = new OddEdit(&form);
    QTableWidget *table = new QTableWidget(1, 1, &form);
    // The QDialog is a child of the form but is a window of its own. The line edit inside it is
    // expected to be untouched by all three helpers.
    QDialog *ownWindow = new QDialog(&form);
    QLineEdit *inOwnWindow = new QLineEdit(QStringLiteral(" 别的窗口 "), ownWindow);

    Form()
    {
        editableCombo->setEditable(true);
        editableCombo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        // " 丙 " is edit text that matches neither item. Clearing is expected to empty this text
        // while keeping both items.
        editableCombo->setEditText(QStringLiteral(" 丙 "));
        listCombo->addItems({QStringLiteral("一"), QStringLiteral("二")});
        // The combo is not editable, so trimming leaves the selected "二" as it is. Clearing is
        // expected to drop the selection to index -1.
        listCombo->setCurrentIndex(1);
        rich->setHtml(QStringLiteral("<b> 粗体 </b>"));
        // The ranges matter for clearForm: cleared spin boxes are expected to fall to their
        // minimums, 1 and -2.5.
        spin->setRange(1, 100);
        spin->setValue(5);
        dspin->setRange(-2.5, 10);
        dspin->setValue(3);
        odd->setText(QStringLiteral(" odd "));
        // The cell text has blanks on purpose. Table items are expected to keep them after both
        // trimming and clearing.
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral(" 格 ")));
    }
};

class tst_FormTexts : public QObject {
    Q_OBJECT
private slots:
    void trimForm();
    void clearForm();
    void readOnlyForm();
};

void tst_FormTexts::trimForm()
{
    Form f;
    TrimFormTexts(&f.form);
    QCOMPARE(f.edit->text(), QStringLiteral("名称"));
    QCOMPARE(f.editableCombo->currentText(), QStringLiteral("丙"));
    QCOMPARE(f.listCombo->currentText(), QStringLiteral("二"));
    QCOMPARE(f.memo->toPlainText(), QStringLiteral("备注"));
    QCOMPARE(f.rich->toPlainText(), QStringLiteral("粗体"));
    QCOMPARE(f.nested->text(), QStringLiteral("内"));
    QCOMPARE(f.odd->text(), QStringLiteral("odd"));
    QCOMPARE(f.label->text(), QStringLiteral(" 标签 "));
    QCOMPARE(f.button->text(), QStringLiteral(" 保存 "));
    QCOMPARE(f.table->item(0, 0)->text(), QStringLiteral(" 格 "));
    QCOMPARE(f.inOwnWindow->text(), QStringLiteral(" 别的窗口 "));
    // Trimming must not disturb a spin box's value.
    QCOMPARE(f.spin->value(), 5);
}

void tst_FormTexts::clearForm()
{
    Form f;
    ClearFormTexts(&f.form);
    QCOMPARE(f.edit->text(), QString());
    QCOMPARE(f.editableCombo->currentText(), QString());
    QCOMPARE(f.editableCombo->count(), 2);
    QCOMPARE(f.listCombo->currentIndex(), -1);
    QCOMPARE(f.memo->toPlainText(), QString());
    QCOMPARE(f.rich->toPlainText(), QString());
    QCOMPARE(f.nested->text(), QString());
    QCOMPARE(f.odd->text(), QString());
    QCOMPARE(f.spin->value(), 1);
    QCOMPARE(f.spin->text(), QStringLiteral("1"));  // its own inner edit was not emptied
    QCOMPARE(f.dspin->value(), -2.5);
    // The date edit keeps its date when cleared, while it does become read-only in readOnlyForm.
    QCOMPARE(f.date->date(), QDate(2012, 10, 1));
    QCOMPARE(f.label->text(), QStringLiteral(" 标签 "));
    QCOMPARE(f.button->text(), QStringLiteral(" 保存 "));
    QCOMPARE(f.group->title(), QStringLiteral("组"));
    QCOMPARE(f.table->item(0, 0)->text(), QStringLiteral(" 格 "));
    QCOMPARE(f.inOwnWindow->text(), QStringLiteral(" 别的窗口 "));
}

void tst_FormTexts::readOnlyForm()
{
    Form f;
    SetFormReadOnly(&f.form);
    QVERIFY(f.edit->isReadOnly());
    QVERIFY(f.memo->isReadOnly());
    QVERIFY(f.rich->isReadOnly());
    QVERIFY(f.spin->isReadOnly());
    QVERIFY(f.dspin->isReadOnly());
    QVERIFY(f.date->isReadOnly());
    QVERIFY(f.nested->isReadOnly());
    QVERIFY(f.odd->isReadOnly());
    // SetFormReadOnly is expected to leave combo boxes enabled rather than disable them.
    QVERIFY(f.editableCombo->isEnabled());
    QVERIFY(!f.inOwnWindow->isReadOnly());
    QCOMPARE(f.edit->text(), QStringLiteral("  名称 "));  // texts stay
}

QTEST_MAIN(tst_FormTexts)
#include "tst_FormTexts.moc"
