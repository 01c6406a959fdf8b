#pragma once
// Records that travel with requests and change notifications, the change-command
// queue, and the query wrapper.
#include "MemTable.h"
#include "QuanXian.h"

#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

struct ChangeRows;

// The logged-in operator. Its variant form is a list of exactly four strings:
// ID, Name, Pass, QuanXian.
class TUser {
public:
    QString ID;
    QString Name;
    QString Pass;      // password digest
    QString QuanXian;  // permission text

    QVariant ToOle() const;
    // Fills the four fields from elements 0..3; false (fields unchanged) when the
    // value is not a list of at least four elements.
    bool FromOle(const QVariant &ole);
    // Whether the permission text grants a catalogue index (1..44; 2 always).
    bool GetQuanXian(Qx index) const { return QuanXianGranted(QuanXian, index); }
};

// The kind of a change command (its MessageID). The numbers travel in the variant
// form of a command and are fixed.
enum class Cmd : int {
    Invalid = -1,                 // a command that could not be read
    None = 0,                     // no window reacts (own password changed)
    ZhangTaoTianJia = 1128,       // networked edition: an account set was added on the server
    LianJieDuanKai = 1129,        // networked edition: the connection to the server is lost
    FenLeiTianJia = 1131,         // category added
    FenLeiXiuGai = 1132,          // category name changed
    FenLeiSanCu = 1133,           // category deleted
    JiLuTianJia = 1134,           // record(s) added: basic data or a document
    JiLuXiuGai = 1135,            // record(s) changed: basic data, document edit, audit, payment, discount
    JiLuSanCu = 1136,             // record deleted
    PiLiangJieZang = 1137,        // batch settlement
    XiTonSeZhi = 1138,            // system settings saved
    CaoZuoYuanTianJia = 1139,     // operator added
    QuanXianXiuGai = 1140,        // permissions changed
    CaoZuoYuanSanCu = 1141,       // operator removed
    SangPinShiShiTiShi = 1144,    // entry window's own message: product suggestion
    WangLaiDanWeiShiShiTiShi = 1145, // entry window's own message: partner suggestion
    ExcelDaoRu = 1146,            // spreadsheet import finished
    GenFenLeiQingKong = 1147,     // root category emptied
};

// One change command. CtrlFormHandle identifies the window that caused the change:
// it holds the address of that window's QObject as an integer (0 = none), and is only
// ever compared, never turned back into a pointer.
struct TCommandInfo {
    Cmd MessageID = Cmd::Invalid;
    QVariant Par1;
    QVariant Par2;
    QVariant NeiRon;
    quintptr CtrlFormHandle = 0;
    // The packets of NeiRon decoded, set by the data service when it hands the command
    // out so that every window reads the same tables (ChangeView.h). In memory only:
    // the variant form carries NeiRon as it is.
    std::shared_ptr<const ChangeRows> Rows;
};

// First-in, first-out queue of change commands, safe to use from several threads.
class TCommandList {
public:
    TCommandList() = default;
    TCommandList(const TCommandList &) = delete;
    TCommandList &operator=(const TCommandList &) = delete;

    void AddCommand(const TCommandInfo &cmd);
    void AddCommand(Cmd messageId, const QVariant &par1, const QVariant &par2, const QVariant &neiRon);
    void DelFirstCommand();   // nothing happens on an empty queue
    int CmdCount() const;
    // The oldest command (index 0); false on an empty queue.
    bool FirstCommand(TCommandInfo *cmd) const;

    // Variant form: a list of five elements, MessageID (int), Par1, Par2, NeiRon,
    // CtrlFormHandle (unsigned integer).
    static QVariant CmdInfoToOle(const TCommandInfo &cmd);
    // Anything but a list of exactly five elements gives a command with MessageID -1.
    static TCommandInfo CmdInfoFromOle(const QVariant &ole);

    // The variant form of the command at inx (0 = oldest). A bad index gives false
    // and the text "Inx Is Biger than Count" in *error.
    bool ToOlle(int inx, QVariant *ole, QString *error = nullptr) const;

private:
    mutable QMutex fCmdLock;
    QList<TCommandInfo> CommandListInfo;
};

// Runs one SQL text on a connection and holds its whole result in an in-memory table.
// Cycle per statement: Close(), setCommandText(), Open(), then read.
class TMyDataSet {
public:
    explicit TMyDataSet(const QSqlDatabase &con);

    QString CommandText() const { return fCommandText; }
    void setCommandText(const QString &sql) { fCommandText = sql; }

    // Runs CommandText forward-only and fetches every row. A statement that returns
    // no rows (insert, update...) leaves an empty table without columns. On failure
    // returns false; ErrorText() (and *error) hold the database's message.
    bool Open(QString *error = nullptr);
    void Close();
    bool Active() const { return fActive; }
    QString ErrorText() const { return fError; }

    int RecordCount() const { return fCds.rowCount(); }
    QString XmlData() const;
    bool setXmlData(const QString &xml, QString *error = nullptr);
    QByteArray Data() const;   // the byte packet
    bool setData(const QByteArray &bytes, QString *error = nullptr);

    void First() { fCds.first(); }
    MemField FieldByName(const QString &name) { return fCds.fieldByName(name); }
    bool Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {})
    {
        return fCds.locate(keyFields, keyValues, options);
    }
    MemTable &Cds() { return fCds; }
    const MemTable &Cds() const { return fCds; }

private:
    QSqlDatabase fCon;
    QString fCommandText;
    QString fError;
    MemTable fCds;
    bool fActive = false;
};
