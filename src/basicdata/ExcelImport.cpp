/*
 * Imports the rows of an Excel worksheet into the basic-data table named by TbName. ChuShiZhi must
 * run after TbName and Lbzd are set; it builds the field list, reads column lengths and lays the
 * fields out in the mapping grid. Opening a file reads its first sheet and maps that sheet's
 * column names onto the fields. StartImport checks permission and mapping and turns each sheet row
 * into an insert statement. It then sends the statements one by one with a progress panel and
 * reports stored and failed rows.
 */
#include "ExcelImport.h"

#include "AppInfo.h"
#include "AppState.h"
#include "DialogSeam.h"
#include "IniCaoZuo.h"
#include "JiBenZiLiaoSql.h"
#include "MyStringGrid2.h"
#include "My_DlgBox.h"
#include "SuJuMuKuai.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Error numbers logged with the failures of opening a file, reading a sheet's column names and
// reading its rows.
constexpr qint64 kErrOpen = 201202061010;
constexpr qint64 kErrNames = 201202061115;
constexpr qint64 kErrRows = 201202061414;
// Failed rows named one by one in the closing message; the rest are counted.
constexpr int kListedFailures = 20;
// How often the progress panel is painted while rows are sent.
constexpr int kRepaintMs = 50;

// Columns of the mapping grid; row 0 is the heading and field i sits on row i+1.
enum MapCol { ColXuHao = 0, ColRuanJian = 1, ColExcel = 2 };

QPushButton *button(QLayout *layout, QWidget *parent, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    // Without autoDefault a focused button does not become the dialog's default, so Enter does not
    // press it.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

}   // namespace

TFrmExcelImport::TFrmExcelImport(QWidget *parent) : TFrmBase(parent)
{
    setWindowTitle(QStringLiteral("Excel导入"));
    buildUi();
}

TFrmExcelImport::~TFrmExcelImport() = default;

void TFrmExcelImport::buildUi()
{
    auto *main = new QVBoxLayout(this);
    // Every input sits in m_controls, so showProgress disables them all at once while the progress
    // panel outside it stays live.
    m_controls = new QWidget(this);
    main->addWidget(m_controls, 1);
    auto *lay = new QVBoxLayout(m_controls);
    lay->setContentsMargins(0, 0, 0, 0);

    auto *fileRow = new QHBoxLayout;
    lay->addLayout(fileRow);
    BtnXuanZe = button(fileRow, m_controls, QStringLiteral("选择Excel文件"));
    connect(BtnXuanZe, &QPushButton::clicked, this, &TFrmExcelImport::ChooseFile);
    EdtWenJian = new QLineEdit(m_controls);
    EdtWenJian->setReadOnly(true);
    EdtWenJian->setAccessibleName(QStringLiteral("Excel文件"));
    fileRow->addWidget(EdtWenJian, 1);

    auto *sheetRow = new QHBoxLayout;
    lay->addLayout(sheetRow);
    auto *sheetLabel = new QLabel(QStringLiteral("当前工作表"), m_controls);
    CbbSheet = new QComboBox(m_controls);
    sheetLabel->setBuddy(CbbSheet);
    CbbSheet->setAccessibleName(sheetLabel->text());
    sheetRow->addWidget(sheetLabel);
    sheetRow->addWidget(CbbSheet, 1);
    // Changing sheets rereads the chosen sheet and remaps the fields; OpenFile blocks this signal
    // while it fills the list.
    connect(CbbSheet, &QComboBox::currentIndexChanged, this, &TFrmExcelImport::selectSheet);

    StrGrd1 = new TMyStringGrid2(m_controls);
    StrGrd1->setAccessibleName(QStringLiteral("字段映射"));
    StrGrd1->setColCount(3);
    StrGrd1->setXuHaoLieBiaoTi(QStringLiteral("序号"));
    StrGrd1->setCells(ColRuanJian, 0, QStringLiteral("软件字段"));
    StrGrd1->setCells(ColExcel, 0, QStringLiteral("Excel字段"));
    StrGrd1->setColWidths(ColXuHao, 50);
    StrGrd1->setColWidths(ColRuanJian, 150);
    StrGrd1->setColWidths(ColExcel, 150);
    // Only the worksheet column of a mapping is chosen, from the sheet's column names.
    connect(StrGrd1, &QTableWidget::currentCellChanged, this,
            [this](int, int col) { StrGrd1->setGoEditing(col == ColExcel); });
    // Only the Excel column offers a pick list, whose items are the current sheet's column names,
    // empty until a sheet is read.
    StrGrd1->OnGetEditStyle = [](int col, int, TEditStyle &style) { style = col == ColExcel ? esPickList : esSimple; };
    StrGrd1->OnGetPickListitems = [this](int, int, QStringList &items) { items = m_table.Names; };
    lay->addWidget(StrGrd1, 1);

    // What happens to rows that fail is chosen before the import starts.
    auto *policy = new QGroupBox(QStringLiteral("导入出错时"), m_controls);
    auto *policyLay = new QVBoxLayout(policy);
    RbTiaoGuo = new QRadioButton(QStringLiteral("出错的行不导入，其余的行照常导入"), policy);
    RbQuanBu = new QRadioButton(QStringLiteral("任何一行出错时全部不导入"), policy);
    RbTiaoGuo->setChecked(true);
    policyLay->addWidget(RbTiaoGuo);
    policyLay->addWidget(RbQuanBu);
    lay->addWidget(policy);

    auto *buttons = new QHBoxLayout;
    lay->addLayout(buttons);
    buttons->addStretch();
    BtnDaoRu = button(buttons, m_controls, QStringLiteral("开始导入"));
    connect(BtnDaoRu, &QPushButton::clicked, this, &TFrmExcelImport::StartImport);
    connect(button(buttons, m_controls, QStringLiteral("关闭")), &QPushButton::clicked, this, &QDialog::reject);

    PnlJinDu = new QWidget(this);
    auto *progressLay = new QVBoxLayout(PnlJinDu);
    LblJinDu = new QLabel(PnlJinDu);
    PbJinDu = new QProgressBar(PnlJinDu);
    PbJinDu->setAccessibleName(QStringLiteral("导入进度"));
    progressLay->addWidget(LblJinDu);
    progressLay->addWidget(PbJinDu);
    main->addWidget(PnlJinDu);
    PnlJinDu->hide();
    resize(420, 480);
}

void TFrmExcelImport::ChuShiZhi()
{
    sName = QStringLiteral("ExcelDrSname");
    fIniFile = ZtInfo.IniFile;
    // With no Lbzd the field list is empty and the grid keeps only its heading row.
    m_fields = Lbzd ? ExcelImportSql::ImportFields(*Lbzd) : YinSeArr();
    // Column lengths are read before any file is opened, since OpenFile passes the reader a text
    // limit derived from them.
    readColumnLengths();
    StrGrd1->setRowCount_(int(m_fields.size()) + 1);
    for (int i = 0; i < m_fields.size(); ++i)
        StrGrd1->setCells(ColRuanJian, i + 1, m_fields.at(i).Caption);
    if (!fIniFile.isEmpty())
        RbQuanBu->setChecked(IniReadBool(QStringLiteral("QuanBuHuiGun"), sName, fIniFile, false));
}

// The lengths of the table's text columns, so that a text too long for its column is
// refused with its row and field, and the reader keeps no more of any text than that.
// Without them the database still refuses such a row when it is written.
void TFrmExcelImport::readColumnLengths()
{
    QList<MemTable> tables;
    // A missing data service, an empty table name, or a failed or empty query leaves the lengths
    // unset, with no message.
    if (!Dm1 || TbName.isEmpty() || !Dm1->dmGetTables({ExcelImportSql::ColumnLengthsSql(TbName)}, tables, Qx::WuXu)
        || tables.isEmpty())
        return;
    QList<QPair<QString, int>> lengths;
    const MemTable &t = tables.first();
    for (int r = 0; r < t.rowCount(); ++r)
        lengths.append({t.value(r, 0).toString(), t.value(r, 1).toInt()});
    ExcelImportSql::SetMaxLengths(m_fields, lengths);
}

void TFrmExcelImport::FormClose()
{
    if (!fIniFile.isEmpty())
        IniWriteBool(QStringLiteral("QuanBuHuiGun"), sName, RbQuanBu->isChecked(), fIniFile);
    TFrmBase::FormClose();
}

void TFrmExcelImport::ChooseFile()
{
    const QString name = dialogs().openFileName(this, QStringLiteral("请选择相应的Excel文件"), QString(),
                                                QStringLiteral("Excel(*.xls *.xlsx)"));
    if (!name.isEmpty())
        OpenFile(name);
}

bool TFrmExcelImport::OpenFile(const QString &fileName)
{
    // Everything from the previous file is dropped first, so a failed open leaves no book and no
    // sheet to import from.
    m_book.reset();
    m_table = TExcelTable();
    m_sheetRead = false;
    {
        // Clearing a filled combo box emits currentIndexChanged with -1; blocking it keeps
        // selectSheet out of the reset.
        const QSignalBlocker quiet(CbbSheet);
        CbbSheet->clear();
    }
    EdtWenJian->setText(fileName);
    QString error;
    m_book = ExcelReader::Open(fileName, &error, ExcelImportSql::ReaderTextLimit(m_fields));
    if (!m_book) {
        // selectSheet(-1) blanks the grid's Excel column, so no old mapping is shown for a file
        // that did not open.
        selectSheet(-1);
        readFailed(QStringLiteral("打开Excel文件时失败，请检查文件是否存在，或者是否是加密文件！"),
                   fileName + QStringLiteral(" ") + error, kErrOpen);
        return false;
    }
    const QStringList sheets = m_book->SheetNames();
    if (sheets.isEmpty()) {
        m_book.reset();
        selectSheet(-1);
        ShowPrompt(QStringLiteral("该文件没有工作表或者文件不合规范，请使用Excel打开后重新编辑！"));
        return false;
    }
    {
        const QSignalBlocker quiet(CbbSheet);
        CbbSheet->addItems(sheets);
        CbbSheet->setCurrentIndex(0);
    }
    // The list was filled with signals blocked, so the first sheet is read here exactly once.
    selectSheet(0);
    return true;
}

// A file over the import's limits is no fault of the program: the user is told what to
// do about it, and the log keeps the detail. Anything else is the failure shown.
void TFrmExcelImport::readFailed(const QString &failure, const QString &detail, qint64 errorNo)
{
    // The over-limit case is told apart only by ExcelReader::LimitMarker appearing in the detail
    // text.
    if (detail.contains(QLatin1String(ExcelReader::LimitMarker))) {
        ShowPrompt(ExcelImportSql::OverLimitText());
        LogError(detail, AppInfo.LogFile, errorNo);
    } else {
        ShowError(failure, detail, AppInfo.LogFile, errorNo);
    }
}

void TFrmExcelImport::selectSheet(int index)
{
    // Table and read flag are cleared before reading, so a failed read leaves m_sheetRead false
    // and StartImport refuses to send.
    m_table = TExcelTable();
    m_sheetRead = false;
    if (!m_book || index < 0) {
        for (int i = 0; i < m_fields.size(); ++i)
            StrGrd1->setCells(ColExcel, i + 1, QString());
        return;
    }
    QList<TExcelRow> rows;
    QString error;
    if (!m_book->ReadSheet(index, &rows, &error)) {
        readFailed(QStringLiteral("在取得Excel表字段时失败！"), error, kErrNames);
        return;
    }
    m_table = ExcelImportSql::SheetTable(rows);
    m_sheetRead = true;
    // The grid's current choices go through MapColumns against the new sheet's names, and the
    // result is written back to the Excel column.
    YinSeArr fields = mappingFromGrid();
    ExcelImportSql::MapColumns(fields, m_table.Names);
    for (int i = 0; i < fields.size(); ++i)
        StrGrd1->setCells(ColExcel, i + 1, fields.at(i).XlsFd);
}

YinSeArr TFrmExcelImport::mappingFromGrid() const
{
    YinSeArr fields = m_fields;
    for (int i = 0; i < fields.size(); ++i)
        fields[i].XlsFd = StrGrd1->Cells(ColExcel, i + 1).trimmed();
    return fields;
}

void TFrmExcelImport::StartImport()
{
    // Checks run in this order, each with its own message: a file is open, the kind's add
    // permission is held, every field is mapped, the sheet was read.
    if (!m_book) {
        ShowPrompt(QStringLiteral("请打开一个Excel文件！"));
        return;
    }
    // The add permission of the kind is asked before anything is read or sent; the
    // data service asks again.
    const TJiBenZiLiaoPeiZhi *kind = JbzlPeiZhiOfTable(TbName);
    // A table with no configured kind skips this check and is sent under Qx::WuXu.
    if (kind && !CurrentUser.GetQuanXian(kind->ZlTjQx)) {
        ShowPrompt(JbzlSql::NoPermission(*kind, QStringLiteral("添加")));
        return;
    }
    const YinSeArr fields = mappingFromGrid();
    if (const int missing = ExcelImportSql::MissingMapping(fields, m_table.Names)) {
        ShowPrompt(ExcelImportSql::MissingMappingText(missing));
        return;
    }
    if (!m_sheetRead) {
        ShowError(QStringLiteral("在取得Excel表数据时失败！"), EdtWenJian->text(), AppInfo.LogFile, kErrRows);
        return;
    }
    QList<int> columns;
    // The index of each field's column in the sheet; indexOf gives -1 for a name the sheet lacks.
    for (const YinSe &f : fields)
        columns << int(m_table.Names.indexOf(f.XlsFd));

    const int rowCount = int(m_table.Rows.size());
    const bool allOrNothing = RbQuanBu->isChecked();
    const QString prefix = ExcelImportSql::InsertPrefix(TbName, fields);
    QStringList sqls;
    QList<int> rowOfSql;   // the sheet row of each statement, for the messages
    QList<int> dataRowOfSql;
    QMap<int, QString> failures;   // by sheet row, so the message lists them in order
    qint64 statementBytes = 0;
    for (int i = 0; i < rowCount; ++i) {
        const TExcelRow &row = m_table.Rows.at(i);
        QString refusal;
        // One key source for every record: consecutive rows get distinct ids.
        const QString sql = ExcelImportSql::RowSql(prefix, TDm1::NewLsh(), fields, columns, row, kind, &refusal);
        // A refused row is kept with its reason and skipped; in the default mode the other rows
        // still go.
        if (sql.isEmpty()) {
            failures.insert(row.number, refusal);
            continue;
        }
        // Twice the character count approximates the UTF-16 size. Once the running total passes
        // MaxStatementBytes, the import stops before anything is sent or the panel is shown.
        statementBytes += 2 * sql.size();
        if (statementBytes > ExcelReader::MaxStatementBytes) {
            readFailed(QString(),
                       ExcelReader::OverLimit(
                           QStringLiteral("statements of more than %1 bytes").arg(ExcelReader::MaxStatementBytes)),
                       kErrRows);
            return;
        }
        sqls << sql;
        rowOfSql << row.number;
        dataRowOfSql << i;
    }

    showProgress(rowCount);
    bool undone = false;
    // For example, in all-or-nothing mode, 10 rows with one refused send nothing and are reported
    // as wholly undone.
    if (allOrNothing && !failures.isEmpty()) {
        undone = true;   // nothing is sent when a row is already known to fail
    } else if (!sqls.isEmpty()) {
        TCommandInfo cmd;
        cmd.MessageID = Cmd::ExcelDaoRu;
        cmd.Par1 = StName;
        cmd.CtrlFormHandle = CmdFormHwnd;
        QElapsedTimer painted;
        painted.start();
        QList<TDm1::SqlFailure> dbFailures;
        QString reStr;
        const bool stored = Dm1
            && Dm1->dmExcSqlEach(sqls, reStr, cmd, kind ? kind->ZlTjQx : Qx::WuXu, allOrNothing, dbFailures,
                                 [&](int i) {
                                     PbJinDu->setValue(dataRowOfSql.at(i) + 1);
                                     if (painted.elapsed() >= kRepaintMs) {
                                         painted.restart();
                                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                     }
                                 });
        for (const TDm1::SqlFailure &f : dbFailures)
            failures.insert(rowOfSql.at(f.index), ExcelImportSql::RowFailure(rowOfSql.at(f.index), f.error));
        if (stored) {
            // m_imported adds up across imports made in this dialog; for example, 9 statements
            // with 1 refused by the database add 8.
            m_imported += int(sqls.size() - dbFailures.size());
        } else if (dbFailures.isEmpty()) {
            // Refused as a whole (permission, connection, commit): nothing is stored.
            hideProgress();
            ShowPrompt(QStringLiteral("导入失败，没有导入任何记录！") + reStr);
            return;
        } else {
            // A false result that comes with per-row failures is reported as the whole import
            // undone.
            undone = true;
        }
    }
    PbJinDu->setValue(rowCount);
    hideProgress();
    report(rowCount, failures.values(), undone);
}

void TFrmExcelImport::showProgress(int rows)
{
    LblJinDu->setText(ExcelImportSql::ProgressText(rows));
    // A range of at least 1 keeps an empty sheet from giving 0..0, which QProgressBar shows as a
    // busy indicator.
    PbJinDu->setRange(0, qMax(rows, 1));
    PbJinDu->setValue(0);
    PnlJinDu->show();
    m_controls->setEnabled(false);
    // Events are handled once so the panel is painted before the long send begins; user input
    // stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmExcelImport::hideProgress()
{
    PnlJinDu->hide();
    m_controls->setEnabled(true);
}

void TFrmExcelImport::report(int rows, const QStringList &failures, bool undone)
{
    // The summary takes the total failure count. The list names only the first kListedFailures, in
    // sheet-row order, since they come from the QMap.
    QString text = ExcelImportSql::Summary(rows, int(failures.size()));
    if (undone)
        text += QStringLiteral("\n有记录导入失败，本次导入已全部撤销，没有导入任何记录。");
    for (int i = 0; i < failures.size() && i < kListedFailures; ++i)
        text += u'\n' + failures.at(i);
    // With 25 failures, 20 are listed and "……" stands for the other 5.
    if (failures.size() > kListedFailures)
        text += QStringLiteral("\n……");
    ShowPrompt(text);
}
