#include "ShiShiTiShiBase.h"

#include "AppState.h"
#include "ColInfoGrid.h"
#include "ColInfoSet.h"
#include "KvDbGrid.h"
#include "My_DlgBox.h"
#include "SqlQuote.h"
#include "SuJuMuKuai.h"
#include "ZiLiaoSouSuo.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const TShiShiTiShiPeiZhi kRows[] = {
    {SsTsLei::WangLaiDanWei, "wldwzl", &WangLaiDanWeiLbzdSet, &TZiLiaoSouSuo::WangLaiDanWei},
    {SsTsLei::SangPin, "spzl", &SangPinLbzdSet, &TZiLiaoSouSuo::SangPin},
};

}   // namespace

const TShiShiTiShiPeiZhi &SsTsPeiZhi(SsTsLei lei)
{
    for (const TShiShiTiShiPeiZhi &row : kRows)
        if (row.Lei == lei)
            return row;
    return kRows[0];
}

TFraShiShiTiShiBase::TFraShiShiTiShiBase(SsTsLei lei, QWidget *parent) : QFrame(parent), Pz(SsTsPeiZhi(lei))
{
    setFrameShape(QFrame::Box);
    resize(634, 170);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Grp1 = new QGroupBox(this);
    Grp1->setAutoFillBackground(true);
    QPalette p = Grp1->palette();
    p.setColor(QPalette::Window, QColor(0xa6, 0xca, 0xf0));   // sky blue
    Grp1->setPalette(p);
    outer->addWidget(Grp1);
    auto *body = new QVBoxLayout(Grp1);
    body->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    btn13 = new QPushButton(QStringLiteral(">>"), Grp1);
    Btn1 = new QPushButton(QStringLiteral("×"), Grp1);
    for (QPushButton *b : {btn13, Btn1}) {
        b->setFixedSize(24, 18);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    btn13->setAccessibleName(QStringLiteral("列设置"));
    Btn1->setAccessibleName(QStringLiteral("关闭提示"));
    body->addLayout(bar);
    setAccessibleName(lei == SsTsLei::SangPin ? QStringLiteral("商品提示") : QStringLiteral("往来单位提示"));
    DbGrd1 = new TKvDbGrid(Grp1);
    DbGrd1->setAccessibleName(QStringLiteral("实时提示"));
    DbGrd1->view()->setFocusPolicy(Qt::ClickFocus);   // never a tab stop
    DbGrd1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGrd1->view()->viewport()->installEventFilter(this);
    body->addWidget(DbGrd1, 1);
    connect(Btn1, &QPushButton::clicked, this, &QWidget::hide);
    connect(DbGrd1, &TKvDbGrid::currentRowChanged, this, [this] {
        if (isVisible())
            announce();
    });
    connect(btn13, &QPushButton::clicked, this, &TFraShiShiTiShiBase::ColumnSettings);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    hide();
}

TFraShiShiTiShiBase::~TFraShiShiTiShiBase()
{
    saveColumns();
}

void TFraShiShiTiShiBase::ChuShiHua()
{
    Stm = QString::fromLatin1(Pz.Stm);
    fConfigPath = ZtInfo.Path;
}

bool TFraShiShiTiShiBase::SetUi()
{
    Pz.LbzdPro(Lbzd);
    Lbzd.SetFromFile(fConfigPath + sName + QStringLiteral("_db1.db"));
    FillDbgrdCol(Lbzd, DbGrd1, true);
    m_configured = true;
    return true;
}

void TFraShiShiTiShiBase::saveColumns()
{
    if (!m_configured || sName.isEmpty())
        return;
    SetColSortandWidthFromDbGrd(Lbzd, DbGrd1);
    Lbzd.SaveToFile(fConfigPath + sName + QStringLiteral("_db1.db"));
}

void TFraShiShiTiShiBase::ColumnSettings()
{
    RunColumnDialog(window(), Lbzd, DbGrd1, true);
}

bool TFraShiShiTiShiBase::ShiShiTiShi(const QString &Str1)
{
    QStringList ids;
    if (!Pz.SouSuo().Find(Str1, XtszInfo.ShiShiTiShiHs, ids)) {
        ShowPrompt(QStringLiteral("实时提示失败！"));
        return false;
    }
    // The records themselves come from the table, so the list shows them as stored
    // now; the in-memory search only says which ones.
    const QString select = Lbzd.GetSql() + QStringLiteral(" from ") + Stm;
    QString sql;
    if (!ids.isEmpty()) {
        sql = select + QStringLiteral(" where id in (") + QuotedList(ids) + u')';
    } else if (m_shape.columnCount() == 0) {
        sql = select + QStringLiteral(" where 1 = 0");
    }
    MemTable found;
    if (!sql.isEmpty()) {
        QList<MemTable> tables;
        if (!Dm1 || !Dm1->dmGetTables({sql}, tables, Qx::WuXu) || tables.isEmpty()) {
            ShowPrompt(QStringLiteral("实时提示失败！"));
            return false;
        }
        found = tables.first();
        m_shape = found;
        m_shape.clearRows();
    } else {
        found = m_shape;
    }
    // in the search's order
    MemTable rows = m_shape;
    const int idCol = found.indexOf(QStringLiteral("id"));
    for (const QString &id : ids) {
        const int r = idCol < 0 ? -1 : found.findRow(QStringLiteral("id"), id);
        if (r >= 0)
            rows.appendRow(found.rowValues(r));
    }
    DbGrd1->setData(rows);
    FormatCds(Lbzd, DbGrd1);
    if (rows.rowCount() > 0)
        DbGrd1->setCurrentRow(0);
    return true;
}

void TFraShiShiTiShiBase::YuJiaZai()
{
    QStringList none;
    Pz.SouSuo().Find(QString(), 0, none);
}

void TFraShiShiTiShiBase::Next()
{
    if (currentRow() >= 0 && currentRow() + 1 < DbGrd1->rowCount())
        DbGrd1->setCurrentRow(currentRow() + 1);
}

void TFraShiShiTiShiBase::prior()
{
    if (currentRow() > 0)
        DbGrd1->setCurrentRow(currentRow() - 1);
}

bool TFraShiShiTiShiBase::IsFocused() const
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

const MemTable &TFraShiShiTiShiBase::Cds1() const
{
    return DbGrd1->data();
}

int TFraShiShiTiShiBase::currentRow() const
{
    return DbGrd1->rowCount() > 0 ? DbGrd1->currentRow() : -1;
}

QString TFraShiShiTiShiBase::fieldOfCurrent(const QString &field) const
{
    const int r = currentRow();
    const int c = Cds1().indexOf(field);
    return r < 0 || c < 0 ? QString() : Cds1().value(r, c).toString();
}

void TFraShiShiTiShiBase::focusMoved(QWidget *now)
{
    if (!isVisible() || !now)
        return;
    if (now == this || isAncestorOf(now) || now == Fownered.data())
        return;
    // the owner's own inner parts (a grid's cell editor) keep the frame
    if (Fownered && Fownered->isAncestorOf(now))
        return;
    hide();
}

bool TFraShiShiTiShiBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DbGrd1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit rowChosen();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TFraShiShiTiShiBase::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    announce();
}

void TFraShiShiTiShiBase::announce()
{
    const int row = currentRow();
    QString text = QStringLiteral("共%1条").arg(DbGrd1->rowCount());
    if (row >= 0) {
        QStringList cells;
        for (int p = 0; p < DbGrd1->columnCount(); ++p) {
            if (DbGrd1->isColumnVisible(p) && !DbGrd1->cellText(row, p).isEmpty())
                cells << DbGrd1->cellText(row, p);
        }
        text += QStringLiteral("，第%1条：").arg(row + 1) + cells.join(u' ');
    }
    setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(DbGrd1->view());
    QAccessibleInterface *cell = table && row >= 0 ? table->tableInterface()->cellAt(row, 0) : nullptr;
    if (cell) {
        QAccessibleEvent selected(DbGrd1->view(), QAccessible::Selection);
        selected.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&selected);
    }
}
