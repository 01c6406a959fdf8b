#include "ZiLiaoSouSuo.h"

#include "AppState.h"
#include "ChangeView.h"
#include "SuJuMuKuai.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringMatcher>
#include <algorithm>

namespace {

// Separates fields and records; the typed text never holds control characters.
constexpr QChar kSep = QChar(0x1);

QString searchable(const QString &text)
{
    // Most texts hold no control character: folded as they are, without a copy
    // built character by character (a hundred thousand records load faster).
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }))
        return text.toCaseFolded();
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20)
            out += c;
    return out.toCaseFolded();
}

}   // namespace

TZiLiaoSouSuo::TZiLiaoSouSuo(const QString &table, const QStringList &fields, const QString &flTable)
    : m_table(table), m_fields(fields), m_flTable(flTable)
{}

TZiLiaoSouSuo &TZiLiaoSouSuo::SangPin()
{
    static TZiLiaoSouSuo s(QStringLiteral("spzl"),
                           {QStringLiteral("spmc"), QStringLiteral("xhgg"), QStringLiteral("jm")},
                           QStringLiteral("spfl"));
    return s;
}

TZiLiaoSouSuo &TZiLiaoSouSuo::WangLaiDanWei()
{
    static TZiLiaoSouSuo s(QStringLiteral("wldwzl"), {QStringLiteral("dwmc"), QStringLiteral("jm")},
                           QStringLiteral("wldwfl"));
    return s;
}

QString TZiLiaoSouSuo::loadKey() const
{
    return ZtInfo.Path + u'|' + QString::number(reinterpret_cast<quintptr>(Dm1));
}

void TZiLiaoSouSuo::Invalidate()
{
    m_loaded = false;
    m_text.clear();
    m_start.clear();
    m_raw.clear();
    m_rawStart.clear();
    m_ids.clear();
    m_dead.clear();
    m_byId.clear();
    m_live = 0;
}

bool TZiLiaoSouSuo::ensureLoaded(QString *error)
{
    if (m_loaded && m_loadedFor == loadKey())
        return true;
    Invalidate();
    if (!Dm1) {
        if (error)
            *error = QStringLiteral("没有打开的账套");
        return false;
    }
    // Straight from a pooled connection into the folded text: a hundred thousand
    // records as in-memory table rows would cost several times as much.
    QString message;
    TNetCon *con = nullptr;
    if (!Dm1->QuanXianYanZen(message, CurrentUser.ToOle(), Qx::WuXu) || !Dm1->pool() || !Dm1->pool()->GetCon(con)) {
        if (error)
            *error = message.isEmpty() ? QStringLiteral("取得数据库连接时失败！") : message;
        return false;
    }
    NetConLease lease(con);
    const QString sql = QStringLiteral("select id, ") + m_fields.join(QStringLiteral(", ")) + QStringLiteral(" from ")
        + m_table + QStringLiteral(" order by ") + m_fields.first();
    QSqlQuery q(con->SqlCon.database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        if (error)
            *error = QStringLiteral("读取") + m_table + QStringLiteral("失败：") + sqlErrorText(q.lastError());
        return false;
    }
    QStringList values;
    while (q.next()) {
        values.clear();
        for (int f = 1; f <= m_fields.size(); ++f)
            values << q.value(f).toString();
        add(q.value(0).toString(), values);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = sqlErrorText(q.lastError());
        Invalidate();
        return false;
    }
    m_loadedFor = loadKey();
    m_loaded = true;
    return true;
}

void TZiLiaoSouSuo::add(const QString &id, const QStringList &values)
{
    remove(id);
    m_start.push_back(m_text.size());
    for (int f = 0; f < m_fields.size(); ++f) {
        const QString v = values.value(f);
        m_text += kSep;
        m_text += searchable(v);
        m_rawStart.push_back(m_raw.size());
        m_raw += v;
    }
    m_byId.insert(id, int(m_ids.size()));
    m_ids << id;
    m_dead.push_back(false);
    ++m_live;
}

void TZiLiaoSouSuo::remove(const QString &id)
{
    const auto it = m_byId.constFind(id);
    if (it == m_byId.constEnd())
        return;
    m_dead[size_t(*it)] = true;
    m_byId.erase(it);
    --m_live;
}

void TZiLiaoSouSuo::compact()
{
    QString text;
    std::vector<qsizetype> start;
    QString raw;
    std::vector<qsizetype> rawStart;
    QStringList ids;
    text.reserve(m_text.size());
    raw.reserve(m_raw.size());
    for (int i = 0; i < m_ids.size(); ++i) {
        if (m_dead[size_t(i)])
            continue;
        const qsizetype from = m_start[size_t(i)];
        const qsizetype to = size_t(i) + 1 < m_start.size() ? m_start[size_t(i) + 1] : m_text.size();
        start.push_back(text.size());
        text += QStringView(m_text).mid(from, to - from);
        for (int f = 0; f < m_fields.size(); ++f) {
            rawStart.push_back(raw.size());
            raw += rawField(size_t(i), f);
        }
        ids << m_ids.at(i);
    }
    m_text = std::move(text);
    m_start = std::move(start);
    m_raw = std::move(raw);
    m_rawStart = std::move(rawStart);
    m_ids = std::move(ids);
    m_dead.assign(m_ids.size(), false);
    m_byId.clear();
    for (int i = 0; i < m_ids.size(); ++i)
        m_byId.insert(m_ids.at(i), i);
}

QStringView TZiLiaoSouSuo::rawField(size_t row, int field) const
{
    const size_t k = row * size_t(m_fields.size()) + size_t(field);
    const qsizetype from = m_rawStart[k];
    const qsizetype to = k + 1 < m_rawStart.size() ? m_rawStart[k + 1] : m_raw.size();
    return QStringView(m_raw).mid(from, to - from);
}

int TZiLiaoSouSuo::FieldIndex(const QString &field) const
{
    for (int f = 0; f < m_fields.size(); ++f)
        if (m_fields.at(f).compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

template <typename F>
void TZiLiaoSouSuo::forEachExact(int field, const QString &text, F &&hit) const
{
    if (field < 0 || field >= m_fields.size() || text.isEmpty())
        return;
    const size_t fields = size_t(m_fields.size());
    // One pass over all stored values; a match is placed by the field it starts in
    // and counts only when it lies wholly inside the asked field of a live record.
    const QStringMatcher matcher(text, Qt::CaseSensitive);
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = matcher.indexIn(m_raw, from);
        if (pos < 0)
            break;
        const auto it = std::upper_bound(m_rawStart.begin(), m_rawStart.end(), pos);
        const size_t k = size_t(it - m_rawStart.begin()) - 1;
        const size_t row = k / fields;
        const int f = int(k % fields);
        const qsizetype fieldEnd = it == m_rawStart.end() ? m_raw.size() : *it;
        if (f < field) {
            from = m_rawStart[row * fields + size_t(field)];
            continue;
        }
        if (f == field && pos + text.size() > fieldEnd) {
            from = pos + 1;   // ran into the next field: a later start in this one may fit
            continue;
        }
        if (f == field && !m_dead[row])
            hit(row);
        const size_t next = (row + 1) * fields;
        from = next < m_rawStart.size() ? m_rawStart[next] : m_raw.size();
    }
}

bool TZiLiaoSouSuo::FindExact(int field, const QString &text, int limit, QStringList &ids, int &count, QString *error)
{
    ids.clear();
    count = 0;
    if (!ensureLoaded(error))
        return false;
    forEachExact(field, text, [&](size_t row) {
        if (count++ < limit)
            ids << m_ids.at(qsizetype(row));
    });
    return true;
}

int TZiLiaoSouSuo::CompareAsDatabase(QStringView a, QStringView b)
{
    // The order of the database's index keys: trailing blanks dropped, then code
    // points in order, a text before every longer one it begins. (The comparison
    // operators pad the shorter text with blanks instead, which differs only for
    // characters below the blank, but the list's order is the index's.)
    const auto trimmed = [](QStringView v) {
        while (!v.isEmpty() && v.back() == u' ')
            v.chop(1);
        return v;
    };
    a = trimmed(a);
    b = trimmed(b);
    // UTF-16 units in the order of their code points: surrogates (characters above
    // U+FFFF) after every other unit.
    const auto order = [](char16_t u) -> unsigned {
        return u >= 0xD800 ? (u >= 0xE000 ? u - 0x800u : u + 0x2000u) : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ua = a[i].unicode();
        const char16_t ub = b[i].unicode();
        if (ua != ub)
            return order(ua) < order(ub) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool TZiLiaoSouSuo::NameAtRank(qint64 pos, bool descending, QString &name, qint64 &before, int field,
                               const QString &text, QString *error)
{
    name.clear();
    before = 0;
    if (!ensureLoaded(error))
        return false;
    std::vector<QStringView> names;
    if (field < 0) {
        names.reserve(size_t(m_live));
        for (size_t row = 0; row < m_dead.size(); ++row)
            if (!m_dead[row])
                names.push_back(rawField(row, 0));
    } else {
        forEachExact(field, text, [&](size_t row) { names.push_back(rawField(row, 0)); });
    }
    if (pos < 1 || pos > qint64(names.size()))
        return false;
    const auto less = [descending](QStringView a, QStringView b) {
        const int c = CompareAsDatabase(a, b);
        return descending ? c > 0 : c < 0;
    };
    // Selecting one rank costs a pass, not a sort of every name.
    const auto nth = names.begin() + (pos - 1);
    std::nth_element(names.begin(), nth, names.end(), less);
    const QStringView at = *nth;
    before = std::count_if(names.begin(), names.end(), [&](QStringView v) { return less(v, at); });
    name = at.toString();
    return true;
}

bool TZiLiaoSouSuo::Find(const QString &text, int limit, QStringList &ids, QString *error)
{
    ids.clear();
    if (!ensureLoaded(error))
        return false;
    const QString needle = searchable(text);
    if (needle.isEmpty() || limit <= 0)
        return true;
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    qsizetype from = 0;
    while (ids.size() < limit) {
        const qsizetype pos = matcher.indexIn(m_text, from);
        if (pos < 0)
            break;
        // the record holding the match, and on to the next record
        const auto next = std::upper_bound(m_start.begin(), m_start.end(), pos);
        const size_t row = size_t(next - m_start.begin()) - 1;
        if (!m_dead[row])
            ids << m_ids.at(qsizetype(row));
        from = next == m_start.end() ? m_text.size() : *next;
    }
    return true;
}

// The rows the change carries; anything unreadable means reading the table again.
void TZiLiaoSouSuo::addChangedRows(const ChangeView &change)
{
    if (!change.readable()) {
        Invalidate();
        return;
    }
    for (int p = 0; p < change.packetCount(); ++p) {
        if (!change.has(p))
            continue;
        const MemTable &t = change.rows(p);
        const int idCol = t.indexOf(QStringLiteral("id"));
        QList<int> cols;
        for (const QString &f : m_fields)
            cols << t.indexOf(f);
        // A new record lacks only what was never given (a partner recorded from a
        // note has no help code); a changed one must bring every field.
        if (idCol < 0 || cols.first() < 0 || (change.kind() == Cmd::JiLuXiuGai && cols.contains(-1))) {
            Invalidate();
            return;
        }
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList values;
            for (int c : cols)
                values << (c < 0 ? QString() : t.value(r, c).toString());
            add(t.value(r, idCol).toString(), values);
        }
    }
}

void TZiLiaoSouSuo::ExecuteCmd(const TCommandInfo &cmd)
{
    if (!m_loaded)
        return;
    const ChangeView change(cmd);
    switch (change.kind()) {
    case Cmd::JiLuTianJia:
    case Cmd::JiLuXiuGai:
        if (change.isTable(m_table))
            addChangedRows(change);
        break;
    case Cmd::JiLuSanCu:
        if (change.isTable(m_table))
            remove(change.key());
        break;
    case Cmd::FenLeiSanCu:
    case Cmd::GenFenLeiQingKong:
    case Cmd::ExcelDaoRu:
        // records went with a category, or came in many at once
        if (change.isTable(m_table) || change.isTable(m_flTable) || change.keyIs(m_flTable) || change.keyIs(m_table)
            || change.kind() == Cmd::ExcelDaoRu)
            Invalidate();
        break;
    default:
        break;
    }
    if (m_loaded && m_ids.size() > 1024 && m_live * 2 < m_ids.size())
        compact();
}
