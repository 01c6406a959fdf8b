#pragma once
// The in-memory search of basic data behind the suggestion lists: the name, help
// code and model of every product or partner, loaded once per account set and kept
// current by the change commands of those records, searched for a containing text
// without regard to case. A search in SQL ("like '%…%'") scans the table on every
// keystroke; this scans one folded text in memory and costs a few milliseconds on
// a hundred thousand records, also for a text that matches nothing.
#include "CmdReceiver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class ChangeView;

class TZiLiaoSouSuo : public TCmdReceiver {
public:
    // table: the record table; fields: the fields compared with the typed text, the
    // first of them also giving the order of the results; flTable: the category table
    // whose changes may remove records.
    TZiLiaoSouSuo(const QString &table, const QStringList &fields, const QString &flTable);

    // The keys (id) of at most `limit` records one of whose fields contains `text`
    // (ignoring case), in name order, records added later after them. Loads the
    // records first when the account set changed or a change could not be applied
    // row by row. False with the reason when the records could not be read.
    bool Find(const QString &text, int limit, QStringList &ids, QString *error = nullptr);
    // The management window's search and deep pages. These compare as the database
    // does (case counts), on the values as stored.
    // Where a field is in the search (-1: not held).
    int FieldIndex(const QString &field) const;
    // How many records' field `field` holds `text` exactly (what SQL's
    // "like '%text%'" finds when the text has no wildcard), and the keys of the first
    // `limit` of them in load order. An empty text finds nothing.
    bool FindExact(int field, const QString &text, int limit, QStringList &ids, int &count, QString *error = nullptr);
    // The first field (the table's name column) of the record at 1-based rank `pos`
    // in the database's order of that column, ascending or descending, and how many
    // records sort strictly before that name. Among every record, or with `field` not
    // negative among those FindExact finds for `text`. False when there is no such rank.
    bool NameAtRank(qint64 pos, bool descending, QString &name, qint64 &before, int field = -1,
                    const QString &text = QString(), QString *error = nullptr);
    // The order of two UTF8 texts in a Firebird index: trailing blanks count for
    // nothing, then code points in order, a text before the longer ones it begins.
    static int CompareAsDatabase(QStringView a, QStringView b);

    // Drops what is loaded; the next search reads the table again.
    void Invalidate();
    int liveCount() const { return m_live; }
    QString table() const { return m_table; }

    void ExecuteCmd(const TCommandInfo &cmd) override;

    // The program's two searches.
    static TZiLiaoSouSuo &SangPin();
    static TZiLiaoSouSuo &WangLaiDanWei();

private:
    bool ensureLoaded(QString *error);
    void add(const QString &id, const QStringList &values);
    void remove(const QString &id);
    void addChangedRows(const ChangeView &change);
    void compact();
    QStringView rawField(size_t row, int field) const;
    // Calls back with every live record whose field holds the text exactly.
    template <typename F>
    void forEachExact(int field, const QString &text, F &&hit) const;
    QString loadKey() const;

    QString m_table;
    QStringList m_fields;
    QString m_flTable;
    QString m_loadedFor;   // account set and data service the rows belong to
    bool m_loaded = false;
    // Every record's fields, case-folded, each after a separator, one after the other.
    QString m_text;
    std::vector<qsizetype> m_start;   // where each record begins in m_text
    // The same fields as stored, one after the other without separators; field f of
    // row r begins at m_rawStart[r * fields + f] and ends where the next one begins.
    QString m_raw;
    std::vector<qsizetype> m_rawStart;
    QStringList m_ids;
    std::vector<bool> m_dead;   // replaced or deleted since loading
    QHash<QString, int> m_byId;
    int m_live = 0;
};
