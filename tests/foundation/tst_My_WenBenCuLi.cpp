#include "My_WenBenCuLi.h"

#include <QApplication>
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

#include <cmath>
#include <limits>

// A control of someone else's making whose properties are spelled differently.
class OddEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
public:
    using QWidget::QWidget;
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
    QLineEdit *nested = new QLineEdit(QStringLiteral(" 内 "), group);
    OddEdit *odd = new OddEdit(&form);
    QTableWidget *table = new QTableWidget(1, 1, &form);
    QDialog *ownWindow = new QDialog(&form);
    QLineEdit *inOwnWindow = new QLineEdit(QStringLiteral(" 别的窗口 "), ownWindow);

    Form()
    {
        editableCombo->setEditable(true);
        editableCombo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        editableCombo->setEditText(QStringLiteral(" 丙 "));
        listCombo->addItems({QStringLiteral("一"), QStringLiteral("二")});
        listCombo->setCurrentIndex(1);
        rich->setHtml(QStringLiteral("<b> 粗体 </b>"));
        spin->setRange(1, 100);
        spin->setValue(5);
        dspin->setRange(-2.5, 10);
        dspin->setValue(3);
        odd->setText(QStringLiteral(" odd "));
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral(" 格 ")));
    }
};

class TestMyWenBenCuLi : public QObject {
    Q_OBJECT
private slots:
    void splitStr_data();
    void splitStr();
    void splitStrLongListIsLinear();
    void dupeStr();
    void shuZiDaXie();
    void jinEDaXie_data();
    void jinEDaXie();
    void jinEDaXieTiesToEvenFen();
    void formatNumDouble_data();
    void formatNumDouble();
    void formatNumCurrency_data();
    void formatNumCurrency();
    void trimForm();
    void clearForm();
    void readOnlyForm();
};

void TestMyWenBenCuLi::splitStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("two") << "a,b" << "," << QStringList{"a", "b"};
    QTest::newRow("empty element inside") << "a,,b" << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << ",a" << "," << QStringList{"", "a"};
    QTest::newRow("trailing separator adds nothing") << "a,b," << "," << QStringList{"a", "b"};
    QTest::newRow("two trailing separators") << "a,," << "," << QStringList{"a", ""};
    QTest::newRow("only the separator") << "," << "," << QStringList{""};
    QTest::newRow("without separator unchanged") << " a b " << "," << QStringList{" a b "};
    QTest::newRow("empty text") << "" << "," << QStringList{};
    QTest::newRow("long separator") << "甲||乙|丙" << "||" << QStringList{"甲", "乙|丙"};
    QTest::newRow("empty separator") << "ab" << "" << QStringList{"ab"};
}

void TestMyWenBenCuLi::splitStr()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QStringList, parts);
    TStrArr_kv out{"stale"};
    SplitStr(text, sep, out);
    QCOMPARE(out, parts);
}

// A column file may carry a sort list of any length; splitting once copied the rest
// of the text at every item (320 000 items took 27 s, 2 million never ended).
void TestMyWenBenCuLi::splitStrLongListIsLinear()
{
    constexpr int count = 1'000'000;
    QString text;
    text.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        text += u'f';
        text += QString::number(i);
        text += u',';
    }
    TStrArr_kv out;
    QElapsedTimer clock;
    clock.start();
    SplitStr(text, QStringLiteral(","), out);
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QCOMPARE(out.size(), count);
    QCOMPARE(out.first(), QStringLiteral("f0"));
    QCOMPARE(out.at(123456), QStringLiteral("f123456"));
    QCOMPARE(out.last(), QStringLiteral("f999999"));
}

void TestMyWenBenCuLi::dupeStr()
{
    QCOMPARE(DupeStr(QStringLiteral("零"), 3), QStringLiteral("零零零"));
    QCOMPARE(DupeStr(QStringLiteral("ab"), 1), QStringLiteral("ab"));
    QCOMPARE(DupeStr(QStringLiteral("ab"), 0), QString());
    QCOMPARE(DupeStr(QStringLiteral("ab"), -2), QString());
}

void TestMyWenBenCuLi::shuZiDaXie()
{
    const QString expected = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    for (int d = 0; d <= 9; ++d) {
        QCOMPARE(ShuZiDaXie(d), QString(expected.at(d)));
        QCOMPARE(ShuZiDaXie(-d), QString(expected.at(d)));
    }
    QCOMPARE(ShuZiDaXie(10), QString());
    QCOMPARE(ShuZiDaXie(std::numeric_limits<int>::min()), QString());
}

void TestMyWenBenCuLi::jinEDaXie_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "零元整";
    QTest::newRow("0.05") << 0.05 << "伍分整";
    QTest::newRow("1.05") << 1.05 << "壹元零伍分整";
    QTest::newRow("10") << 10.0 << "壹拾元整";
    QTest::newRow("100.5") << 100.5 << "壹佰元零伍角整";
    QTest::newRow("10 005") << 10005.0 << "壹万零伍元整";
    QTest::newRow("150 000") << 150000.0 << "壹拾伍万元整";
    QTest::newRow("1 000 000") << 1000000.0 << "壹佰万元整";
    QTest::newRow("100 000 005") << 100000005.0 << "壹亿零伍元整";
    QTest::newRow("-3") << -3.0 << "负叁元整";
    QTest::newRow("0.125 ties to even 分") << 0.125 << "壹角贰分整";
    QTest::newRow("0.375 ties to even 分") << 0.375 << "叁角捌分整";
    QTest::newRow("only 角") << 0.5 << "伍角整";
    QTest::newRow("zeros at the end give no 零") << 1200.0 << "壹仟贰佰元整";
    QTest::newRow("runs of zeros give one 零") << 10010.01 << "壹万零壹拾元零壹分整";
    QTest::newRow("every unit") << 1234567.89 << "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分整";
    QTest::newRow("10.05") << 10.05 << "壹拾元零伍分整";
    QTest::newRow("1.1亿") << 110000000.0 << "壹亿壹仟万元整";
    QTest::newRow("1亿零1万") << 100010000.0 << "壹亿零壹万元整";
    QTest::newRow("1010万") << 10100000.0 << "壹仟零壹拾万元整";
    QTest::newRow("20万零3") << 200003.0 << "贰拾万零叁元整";
    QTest::newRow("largest with units") << 9999999999.99 << "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
    QTest::newRow("rounding carries into 元") << 9.996 << "壹拾元整";
    QTest::newRow("rounding carries into 万") << 99999.999 << "壹拾万元整";
    QTest::newRow("negative with 角分") << -1.25 << "负壹元贰角伍分整";
    QTest::newRow("below half a 分 is zero") << 0.004 << "零元整";
    QTest::newRow("negative below half a 分 is zero") << -0.004 << "零元整";
}

void TestMyWenBenCuLi::jinEDaXie()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(JinEDaXie(amount), text);
    // The exact overload agrees wherever the double is the decimal it stands for.
    QCOMPARE(JinEDaXie(Currency::fromDouble(amount)), text);
}

void TestMyWenBenCuLi::jinEDaXieTiesToEvenFen()
{
    QCOMPARE(JinEDaXie(*Currency::parse(u"0.015")), QStringLiteral("贰分整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"0.025")), QStringLiteral("贰分整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"0.0251")), QStringLiteral("叁分整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"-0.005")), QStringLiteral("零元整"));
    QCOMPARE(JinEDaXie(*Currency::parse(u"9.995")), QStringLiteral("壹拾元整"));
    QCOMPARE(JinEDaXie(std::nan("")), QString());
}

void TestMyWenBenCuLi::formatNumDouble_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("2.675 half away") << 2 << 2.675 << "2.68";
    QTest::newRow("1.005 half away") << 2 << 1.005 << "1.01";
    QTest::newRow("-1.005 half away") << 2 << -1.005 << "-1.01";
    QTest::newRow("-0.5 whole") << 0 << -0.5 << "-1";
    QTest::newRow("0.5 whole") << 0 << 0.5 << "1";
    QTest::newRow("2.5 whole, not to even") << 0 << 2.5 << "3";
    QTest::newRow("below half") << 2 << 1.00499 << "1.00";
    QTest::newRow("carry into whole part") << 2 << 9.995 << "10.00";
    QTest::newRow("carry adds a digit") << 0 << 999.5 << "1000";
    QTest::newRow("zero") << 2 << 0.0 << "0.00";
    QTest::newRow("negative rounding to zero has no sign") << 2 << -0.001 << "0.00";
    QTest::newRow("binary noise") << 2 << 0.1 + 0.2 << "0.30";
    QTest::newRow("padding") << 3 << 1234567.1 << "1234567.100";
    QTest::newRow("small half") << 4 << 0.00005 << "0.0001";
    QTest::newRow("small below half") << 4 << 0.00001 << "0.0000";
    QTest::newRow("more decimals than stored") << 6 << 0.1 << "0.100000";
    QTest::newRow("large, no grouping") << 2 << 1e15 << "1000000000000000.00";
    QTest::newRow("negative decimals count as 0") << -1 << 2.4 << "2";
    QTest::newRow("not a number") << 2 << std::nan("") << "NAN";
}

void TestMyWenBenCuLi::formatNumDouble()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatNumStr(decimals, value), text);
}

void TestMyWenBenCuLi::formatNumCurrency_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half away") << 2 << "2.675" << "2.68";
    QTest::newRow("negative half away") << 0 << "-0.5" << "-1";
    QTest::newRow("four") << 4 << "-0.0001" << "-0.0001";
    QTest::newRow("six pads") << 6 << "1.5" << "1.500000";
    QTest::newRow("whole") << 0 << "1234.4999" << "1234";
}

void TestMyWenBenCuLi::formatNumCurrency()
{
    QFETCH(int, decimals);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(FormatNumStr(decimals, *Currency::parse(value)), text);
}

void TestMyWenBenCuLi::trimForm()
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
    QCOMPARE(f.spin->value(), 5);
}

void TestMyWenBenCuLi::clearForm()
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
    QCOMPARE(f.date->date(), QDate(2012, 10, 1));
    QCOMPARE(f.label->text(), QStringLiteral(" 标签 "));
    QCOMPARE(f.button->text(), QStringLiteral(" 保存 "));
    QCOMPARE(f.group->title(), QStringLiteral("组"));
    QCOMPARE(f.table->item(0, 0)->text(), QStringLiteral(" 格 "));
    QCOMPARE(f.inOwnWindow->text(), QStringLiteral(" 别的窗口 "));
}

void TestMyWenBenCuLi::readOnlyForm()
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
    QVERIFY(f.editableCombo->isEnabled());
    QVERIFY(!f.inOwnWindow->isReadOnly());
    QCOMPARE(f.edit->text(), QStringLiteral("  名称 "));  // texts stay
}

QTEST_MAIN(TestMyWenBenCuLi)
#include "tst_My_WenBenCuLi.moc"
