#pragma once
// The column set of a grid: its columns, frozen leading columns and sort
// configuration, and the column file that remembers what the user left in the grid.
// No widgets: the grids read and fill it through ColInfoGrid.
#include "IniCaoZuo.h"

#include <QList>
#include <QString>
#include <QStringList>

// Cell alignment. A column file may carry other values; they are kept as read.
enum TAlignment : quint8 { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

enum TSuJuLeiXin_kv : quint8 { sjlxZs = 0, sjlxWb = 1, sjlxXs = 2, sjlxRq = 3, sjlxRqsj = 4, sjlxLj = 5 };

// Display mode; 2 and 3 are fixed by the default set.
enum TLieXianShiFangShi : quint8 { lxsXianShi = 0, lxsYinCang = 1, lxsBiXian = 2, lxsBiYin = 3 };

// Fill mode of the line-entry grid; 2 and 3 are fixed by the default set.
enum TLieTianXieFangShi : quint8 { ltxTianXie = 0, ltxBuTian = 1, ltxBiTian = 2, ltxBiBuTian = 3 };

// Which sort configuration is in force. A column file may carry other values.
enum TSortType : quint8 { SingleFieldSort = 0, MuiltFieldSort = 1 };

struct TColInfo_kv {
    QString DbZdm;           // field name, the key of the column (case-insensitive)
    QString CxXsm;           // caption
    qint32 Xh = 0;           // order position
    qint32 Lk = 80;          // width in pixels
    TAlignment Dqfs = taCenter;
    TSuJuLeiXin_kv Sjlx = sjlxWb;
    TLieXianShiFangShi XSFS = lxsXianShi;
    TLieTianXieFangShi TXfs = ltxTianXie;
    qint32 XSWS = -1;        // decimals of a decimal column, -1 otherwise
    bool SFZD = false;       // read-only in the line-entry grid
    bool CanInport = false;  // offered as an Excel import target
};

using TColinfos_kv = QList<TColInfo_kv>;

// What a click on a column title asks of the window.
enum class TitleClickResult {
    Reload,      // the sort changed: reload the list
    Nothing,     // the column takes no part in the multi-column sort
    BadSortType  // the sort type is neither 0 nor 1: show SortTypeErrorText, then reload
};

class TCols_kv {
public:
    TColinfos_kv ColInfos;
    qint32 FSuoDinLieSu = 0;
    TStrArr_kv SortFields;
    TStrArr_kv SortValues;
    QString SortField;
    QString SortValue;
    TSortType SortType = SingleFieldSort;

    static constexpr const char *SortTypeErrorText = "出现程序错误，请和厂商联系。错误号：201010091033";

    int ColCount() const { return int(ColInfos.size()); }
    int GetColCount() const { return ColCount(); }
    int SuoDinLieSu() const { return FSuoDinLieSu; }
    void SetSuoDinLieSu(int value) { FSuoDinLieSu = value; }

    // Overlays the set with a column file; nothing happens when the file is missing.
    // Afterwards the sort fields, directions and the frozen count are valid.
    void SetFromFile(const QString &FileName);
    // Writes the whole set, replacing the file. False when it could not be written.
    bool SaveToFile(const QString &FileName);
    // The lines SaveToFile writes (SortValues is first fitted to SortFields).
    QStringList FileLines();

    // Orders the columns by Xh, ascending; equal positions keep their order.
    void SetSortByXh();
    int IndexOfDbZdm(const QString &DbZdm) const;
    int IndexOfCxXsm(const QString &CxXsm) const;

    // "select " + every field in set order, separated by ",".
    QString GetSql() const;
    // " order by " + the sort of the set.
    QString GetOrderBy() const;
    // The header click rule of the sorted lists.
    TitleClickResult TitleClick(const QString &field);

    // Display format of a field of the set: "0.00…" for decimals, "yyyy-mm-dd" for
    // dates, "yyyy-mm-dd hh:nn:ss" for timestamps; empty for anything else.
    QString DisplayFormat(const QString &field) const;

    // Fits SortValues to the length of SortFields, padding with empty entries.
    void FitSortValues();
    // Sorts by one field ("asc"/"desc"); an empty field leaves the set unsorted.
    void SetSingleSort(const QString &field, const QString &value);
};

// "asc" or "desc", ignoring case.
bool IsSortDirection(const QString &value);
