#pragma once
// The modal dialog "Excel导入": appends the rows of one worksheet of an .xls or
// .xlsx file to a basic-data table. The user picks the file and the sheet, maps each
// importable field to a column of the sheet and starts the import; the window says
// beforehand whether rows that fail are skipped or the whole import is undone, and
// afterwards names every failed row by its number in the sheet.
#include "BaseForm.h"
#include "ExcelImportSql.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TCols_kv;
class TMyStringGrid2;

class TFrmExcelImport : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmExcelImport(QWidget *parent = nullptr);
    ~TFrmExcelImport() override;

    // Set by the opener (the management window).
    const TCols_kv *Lbzd = nullptr;
    QString TbName;   // table written
    QString StName;   // table read
    quintptr CmdFormHwnd = 0;

    // Builds the mapping rows from the column set.
    void ChuShiZhi() override;

    // "选择Excel文件": the open dialog, then OpenFile.
    void ChooseFile();
    // Opens a workbook and selects its first sheet; false after the refusal shown.
    bool OpenFile(const QString &fileName);
    // "开始导入".
    void StartImport();
    // Records stored by the imports run from this window.
    int ImportedCount() const { return m_imported; }

    QPushButton *BtnXuanZe = nullptr;    // "选择Excel文件"
    QLineEdit *EdtWenJian = nullptr;     // the chosen file, read-only
    QComboBox *CbbSheet = nullptr;       // "当前工作表"
    TMyStringGrid2 *StrGrd1 = nullptr;   // the mapping
    QRadioButton *RbTiaoGuo = nullptr;   // failed rows are skipped
    QRadioButton *RbQuanBu = nullptr;    // any failure undoes the import
    QPushButton *BtnDaoRu = nullptr;     // "开始导入"
    QWidget *PnlJinDu = nullptr;         // the progress panel
    QLabel *LblJinDu = nullptr;
    QProgressBar *PbJinDu = nullptr;

protected:
    void FormClose() override;

private:
    void buildUi();
    void readColumnLengths();
    void readFailed(const QString &failure, const QString &detail, qint64 errorNo);
    void selectSheet(int index);
    YinSeArr mappingFromGrid() const;
    void showProgress(int rows);
    void hideProgress();
    void report(int rows, const QStringList &failures, bool undone);

    YinSeArr m_fields;
    std::unique_ptr<TExcelWorkbook> m_book;
    TExcelTable m_table;
    bool m_sheetRead = false;
    QWidget *m_controls = nullptr;
    int m_imported = 0;
};
