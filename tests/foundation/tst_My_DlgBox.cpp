/*
 * Tests the message, question, error and input-prompt helpers without a person at the screen. init
 * creates a ScriptedDialogs, whose shown list records every box and whose answers and
 * modalHandlers queues stand in for the user's replies. It also fixes the clock at kNow so log
 * timestamps are known. Error logging is checked for its two-line CRLF entries, newest-first
 * order, the cap on kept old lines, and keeping old GBK text. The input dialog is inspected and
 * driven from inside modal handlers while it is open.
 */
#include "My_DlgBox.h"
#include "InputPromptDialog.h"

#include "Clock.h"
#include "ScriptedDialogs.h"
#include "TextFiles.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Log lines written under this clock start with "2012-10-01 08:09:10".
const QDateTime kNow(QDate(2012, 10, 1), QTime(8, 9, 10));

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds a child widget by object name. A missing child gives a warning and null, so handlers can
// reject the dialog instead of crashing.
template <typename T>
T *part(QDialog *dlg, const char *name)
{
    T *w = dlg->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("input dialog has no %s", name);
    return w;
}
} // namespace

class tst_My_DlgBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void promptAndQuestion();
    void showErrorBoxAndLog();
    void showErrorLogFailure();
    void logCap_data();
    void logCap();
    void multiLineDetailUnchanged();
    void oldGbkLogKept();
    void inputPromptLayout();
    void inputPromptTypeAndAccept();
    void inputPromptEnterConfirms();
    void inputPromptCancelKeepsValue();
    void inputPromptMaskAndMaxLength();

private:
    QString logFile() const { return m_dir.filePath(QStringLiteral("Log.txt")); }
    QTemporaryDir m_dir;
    ScriptedDialogs *m_dialogs = nullptr;
};

void tst_My_DlgBox::init()
{
    m_dialogs = new ScriptedDialogs;
    setClock([] { return kNow; });
    // Each test starts with no log file; the "no file" row of logCap depends on this.
    QFile::remove(logFile());
}

void tst_My_DlgBox::cleanup()
{
    // A nonzero count means a box appeared with nothing queued for it.
    QCOMPARE(m_dialogs->unscripted, 0);
    delete m_dialogs;
    setClock({});
}

void tst_My_DlgBox::promptAndQuestion()
{
    ShowPrompt(QStringLiteral("保存成功！"));
    // There are three answers for the three AskYesNo calls. ShowPrompt consumes none but is still
    // recorded, so four boxes are shown.
    m_dialogs->answers << Answer::Yes << Answer::No << Answer::Closed;
    QCOMPARE(AskYesNo(QStringLiteral("确认要关闭软件吗？")), Answer::Yes);
    QCOMPARE(AskYesNo(QStringLiteral("q2")), Answer::No);
    QCOMPARE(AskYesNo(QStringLiteral("q3")), Answer::Closed);
    QCOMPARE(m_dialogs->shown.size(), 4);
    const ShownBox &prompt = m_dialogs->shown.at(0);
    QCOMPARE(prompt.kind, ShownBox::Message);
    QCOMPARE(prompt.caption, QStringLiteral("友情提示："));
    QCOMPARE(prompt.text, QStringLiteral("保存成功！"));
    QCOMPARE(prompt.icon, MessageIcon::None);
    const ShownBox &question = m_dialogs->shown.at(1);
    QCOMPARE(question.kind, ShownBox::Question);
    QCOMPARE(question.caption, QStringLiteral("友情提示："));
    QCOMPARE(question.text, QStringLiteral("确认要关闭软件吗？"));
}

void tst_My_DlgBox::showErrorBoxAndLog()
{
    // The error number is appended to the box text after "错误号为：" and written into the log's header
    // line.
    QVERIFY(ShowError(QStringLiteral("保存失败！"), QStringLiteral("violation sql:insert into x"), logFile(),
                      201101261431));
    QCOMPARE(m_dialogs->shown.size(), 1);
    const ShownBox &box = m_dialogs->shown.first();
    QCOMPARE(box.kind, ShownBox::Message);
    QCOMPARE(box.caption, QStringLiteral("软件出错："));
    QCOMPARE(box.text, QStringLiteral("保存失败！错误号为：201101261431"));
    QCOMPARE(box.icon, MessageIcon::Stop);
    // An entry is two CRLF-ended lines: the timestamp with the error number, then the detail
    // indented by four spaces.
    QCOMPARE(readTextFile(logFile()),
             QStringLiteral("2012-10-01 08:09:10 错误号：201101261431\r\n    错误内容：violation sql:insert into x\r\n"));

    // LogError shows nothing and puts the newer entry on top.
    setClock([] { return kNow.addSecs(61); });
    // 08:09:10 plus 61 seconds gives the 08:10:11 expected on the new top line.
    QVERIFY(LogError(QStringLiteral("second"), logFile(), 201209031200));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(splitTextLines(readTextFile(logFile())),
             (QStringList{"2012-10-01 08:10:11 错误号：201209031200", "    错误内容：second",
                          "2012-10-01 08:09:10 错误号：201101261431", "    错误内容：violation sql:insert into x"}));
}

void tst_My_DlgBox::showErrorLogFailure()
{
    // The set folder does not exist, so the log cannot be written and both calls return false.
    // Neither creates the folder.
    const QString missing = m_dir.filePath(QStringLiteral("set/Log.txt"));
    QVERIFY(!ShowError(QStringLiteral("出错"), QStringLiteral("d"), missing, 1));
    QCOMPARE(m_dialogs->shown.size(), 1);  // the box came first
    QVERIFY(!LogError(QStringLiteral("d"), missing, 1));
    QVERIFY(!QFile::exists(missing));
}

void tst_My_DlgBox::logCap_data()
{
    QTest::addColumn<int>("oldLines");
    QTest::addColumn<int>("kept");
    // After one write, the file holds the two new lines plus at most 100 old ones. For example,
    // 150 old lines become 102 lines in total.
    QTest::newRow("150 lines") << 150 << 100;
    QTest::newRow("101 lines") << 101 << 100;
    QTest::newRow("100 lines") << 100 << 100;
    QTest::newRow("3 lines") << 3 << 3;
    QTest::newRow("no file") << 0 << 0;
}

void tst_My_DlgBox::logCap()
{
    QFETCH(int, oldLines);
    QFETCH(int, kept);
    QStringList old;
    for (int i = 1; i <= oldLines; ++i)
        old << QStringLiteral("old %1").arg(i);
    if (oldLines > 0)
        QVERIFY(writeTextFile(logFile(), old));
    QVERIFY(LogError(QStringLiteral("new"), logFile(), 201101261431));
    const QStringList lines = splitTextLines(readTextFile(logFile()));
    QCOMPARE(lines.size(), 2 + kept);
    QCOMPARE(lines.at(0), QStringLiteral("2012-10-01 08:09:10 错误号：201101261431"));
    QCOMPARE(lines.at(1), QStringLiteral("    错误内容：new"));
    // The first old lines are the ones kept, since the newest entries sit on top. With 150 old
    // lines, "old 101" to "old 150" are dropped.
    QCOMPARE(lines.mid(2), old.mid(0, kept));
}

void tst_My_DlgBox::multiLineDetailUnchanged()
{
    QVERIFY(writeTextFile(logFile(), {QStringLiteral("older")}));
    // The line breaks inside the detail are written unchanged. Split into lines, the file has
    // five: the header, three detail lines and "older".
    QVERIFY(LogError(QStringLiteral("第一行\n第二行\r\n第三行"), logFile(), 7));
    // The raw bytes are compared, so the new entry and the kept line must be UTF-8 with CRLF after
    // the detail.
    QCOMPARE(bytesOf(logFile()),
             QStringLiteral("2012-10-01 08:09:10 错误号：7\r\n    错误内容：第一行\n第二行\r\n第三行\r\nolder\r\n").toUtf8());
    // The detail's extra lines count towards the cap at the next write.
    QCOMPARE(splitTextLines(readTextFile(logFile())).size(), 5);
}

void tst_My_DlgBox::oldGbkLogKept()
{
    QFile f(logFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("2011-01-26 14:31:00 \xB4\xED\xCE\xF3\xBA\xC5\xA3\xBA" "1\r\n");  // "错误号：" in GBK
    f.close();
    // The old GBK entry must come back as the same text after LogError rewrites the file.
    QVERIFY(LogError(QStringLiteral("x"), logFile(), 2));
    QCOMPARE(splitTextLines(readTextFile(logFile())).last(), QStringLiteral("2011-01-26 14:31:00 错误号：1"));
}

// What the input dialog looked like, taken while it was up.
struct DialogShot {
    QString title, labelText, editAccessibleName, okText, cancelText, selected;
    QSize size, minimumSize, maximumSize;
    QRect label, edit, ok, cancel;
    bool wordWrap = false, buddyIsEdit = false, okDefault = false;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // -1 stays only when shoot() could not reach the edit.
    int maxLength = -1;
};

// Values are copied out because the dialog is gone once the handler returns. Window size and title
// are read first, and child details only when all four named parts exist; otherwise the defaults
// make the comparisons fail.
static DialogShot shoot(QDialog *dlg)
{
    DialogShot s;
    auto *label = part<QLabel>(dlg, InputPromptNames::Label);
    auto *edit = part<QLineEdit>(dlg, InputPromptNames::Edit);
    auto *ok = part<QPushButton>(dlg, InputPromptNames::Ok);
    auto *cancel = part<QPushButton>(dlg, InputPromptNames::Cancel);
    s.title = dlg->windowTitle();
    s.size = dlg->size();
    s.minimumSize = dlg->minimumSize();
    s.maximumSize = dlg->maximumSize();
    if (!label || !edit || !ok || !cancel)
        return s;
    s.labelText = label->text();
    s.wordWrap = label->wordWrap();
    s.buddyIsEdit = label->buddy() == edit;
    s.label = label->geometry();
    s.edit = edit->geometry();
    s.editAccessibleName = edit->accessibleName();
    s.selected = edit->selectedText();
    s.echo = edit->echoMode();
    s.maxLength = edit->maxLength();
    s.ok = ok->geometry();
    s.okText = ok->text();
    s.okDefault = ok->isDefault();
    s.cancel = cancel->geometry();
    s.cancelText = cancel->text();
    return s;
}

void tst_My_DlgBox::inputPromptLayout()
{
    const QString prompt = QStringLiteral("请输入管理密码(默认密码为“123”)：这是一段很长的提示文字，需要折行显示才能放得下");
    DialogShot s;
    m_dialogs->modalHandlers << [&](QDialog *dlg) {
        s = shoot(dlg);
        // Rejecting makes InputPrompt return false, and value keeps its old text.
        return int(QDialog::Rejected);
    };
    QString value = QStringLiteral("旧值");
    QVERIFY(!InputPrompt(prompt, value));
    QCOMPARE(s.title, QStringLiteral("友情提示"));
    // The width is 300 with 20-pixel margins, so the label and edit fit in 260. Two 80-wide
    // buttons sit at x 60 and x 160, leaving 60 on each side.
    QCOMPARE(s.size.width(), 300);
    QCOMPARE(s.minimumSize, s.size);  // no resizing
    QCOMPARE(s.maximumSize, s.size);
    QCOMPARE(s.labelText, prompt);
    QVERIFY(s.wordWrap);
    QCOMPARE(s.label.topLeft(), QPoint(20, 20));
    QVERIFY(s.label.width() <= 260);
    QVERIFY(s.label.height() > QFontMetrics(QApplication::font()).height());  // wrapped onto more lines
    QVERIFY(s.buddyIsEdit);
    QCOMPARE(s.editAccessibleName, prompt);
    QCOMPARE(s.selected, QStringLiteral("旧值"));
    QCOMPARE(s.edit.left(), 20);
    QCOMPARE(s.edit.width(), 260);
    // QRect::bottom() is inclusive, hence the +1 before the 10-pixel gap. The same applies to the
    // 15 below the edit and the 20 below the buttons.
    QCOMPARE(s.edit.top(), s.label.bottom() + 1 + 10);
    QCOMPARE(s.okText, QStringLiteral("确定"));
    QCOMPARE(s.cancelText, QStringLiteral("取消"));
    QCOMPARE(s.ok, QRect(60, s.edit.bottom() + 1 + 15, 80, 30));
    QCOMPARE(s.cancel, QRect(160, s.ok.top(), 80, 30));
    QVERIFY(s.okDefault);
    QCOMPARE(s.size.height(), s.ok.bottom() + 1 + 20);
    QCOMPARE(s.echo, QLineEdit::Normal);
    // 32767 is QLineEdit's default, so no limit was set without a max length argument.
    QCOMPARE(s.maxLength, 32767);
}

void tst_My_DlgBox::inputPromptTypeAndAccept()
{
    m_dialogs->modalHandlers << [](QDialog *dlg) {
        auto *edit = part<QLineEdit>(dlg, InputPromptNames::Edit);
        auto *ok = part<QPushButton>(dlg, InputPromptNames::Ok);
        if (!edit || !ok)
            return int(QDialog::Rejected);
        // The old value starts selected, so typing replaces it.
        QTest::keyClicks(edit, QStringLiteral("new"));  // replaces the selection
        QTest::mouseClick(ok, Qt::LeftButton);
        return dlg->result();
    };
    QString value = QStringLiteral("旧模板");
    QVERIFY(InputPrompt(QStringLiteral("请输入新的模板名："), value));
    QCOMPARE(value, QStringLiteral("new"));
}

void tst_My_DlgBox::inputPromptEnterConfirms()
{
    m_dialogs->modalHandlers << [](QDialog *dlg) {
        auto *edit = part<QLineEdit>(dlg, InputPromptNames::Edit);
        if (!edit)
            return int(QDialog::Rejected);
        // The dialog is shown because QDialog presses its default button on Return only when that
        // button is visible.
        dlg->show();
        // End clears the selection, so "2" is appended to "1", giving "12".
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_Return);
        return dlg->result();
    };
    QString value = QStringLiteral("1");
    QVERIFY(InputPrompt(QStringLiteral("p"), value));
    QCOMPARE(value, QStringLiteral("12"));
}

void tst_My_DlgBox::inputPromptCancelKeepsValue()
{
    m_dialogs->modalHandlers << [](QDialog *dlg) {
        auto *edit = part<QLineEdit>(dlg, InputPromptNames::Edit);
        if (!edit)
            return int(QDialog::Rejected);
        QTest::keyClicks(edit, QStringLiteral("typed"));
        // Escape rejects the dialog, and the typed text is discarded.
        QTest::keyClick(dlg, Qt::Key_Escape);
        return dlg->result();
    };
    m_dialogs->modalHandlers << [](QDialog *dlg) {
        auto *edit = part<QLineEdit>(dlg, InputPromptNames::Edit);
        auto *cancel = part<QPushButton>(dlg, InputPromptNames::Cancel);
        if (!edit || !cancel)
            return int(QDialog::Rejected);
        QTest::keyClicks(edit, QStringLiteral("typed"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        return dlg->result();
    };
    // The two handlers are used in order, one per InputPrompt call.
    QString value = QStringLiteral("keep");
    QVERIFY(!InputPrompt(QStringLiteral("p"), value));
    QCOMPARE(value, QStringLiteral("keep"));
    QVERIFY(!InputPrompt(QStringLiteral("p"), value));
    QCOMPARE(value, QStringLiteral("keep"));
}

void tst_My_DlgBox::inputPromptMaskAndMaxLength()
{
    DialogShot s;
    m_dialogs->modalHandlers << [&](QDialog *dlg) {
        s = shoot(dlg);
        if (auto *edit = part<QLineEdit>(dlg, InputPromptNames::Edit))
            QTest::keyClicks(edit, QStringLiteral("abcdefghijkl"));
        dlg->accept();
        return dlg->result();
    };
    QString value;
    // Twelve letters are typed against a limit of 10, so only "abcdefghij" arrives. The '*'
    // argument turns on password echo.
    QVERIFY(InputPrompt(QStringLiteral("请输入新的密码："), value, u'*', 10));
    QCOMPARE(s.echo, QLineEdit::Password);
    QCOMPARE(s.maxLength, 10);
    QCOMPARE(value, QStringLiteral("abcdefghij"));
}

QTEST_MAIN(tst_My_DlgBox)
#include "tst_My_DlgBox.moc"
