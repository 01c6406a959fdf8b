#pragma once
// The document management window: stored notes listed in an upper grid (filtered by
// the left panel and the date tree, or by a search; paged and sorted) with the lines
// of the current note in a lower grid, and every command on an existing note. It
// keeps itself current from the change commands instead of reloading. Each kind of
// document is a row of the configuration table (DanJuGuanLiPeiZhi).
#include "DanJuGuanLiYe.h"
#include "LieBiaoBase.h"

#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class TFraDanJuMianBan;
class TFraDanJuMinXi;
class TKvDbGrid;

class TFrmDanJuGuanLiBase : public TFrmLieBiaoBase {
    Q_OBJECT
public:
    TFrmDanJuGuanLiBase(const TDanJuGuanLiPeiZhi &row, QWidget *parent = nullptr);

    const TDanJuGuanLiPeiZhi &Pz;

    void ChuShiZhi() override;
    void ExecuteCmd(const TCommandInfo &cmd) override;

    TCols_kv &Zbzd() { return Lbzd(0); }
    TCols_kv &Cbzd() { return Lbzd(1); }
    const MemTable &ClientDataSetZb() const;
    const MemTable &ClientDataSetCb() const;
    QString fSqlTiaoJian() const { return DjglSql::Where(m_list.where); }

    // The commands of the tool bar and the context menu.
    void ChaKan();
    void TianJia();
    void XiuGai();
    void ShanChu();
    void ShenHe(bool audit);
    void DaYin();
    // "收款" / "修改已收金额" and "修改优惠金额": one routine over their two rows.
    void XiuGaiJinE(DjglSql::JinEXiang xiang);
    void PiLiangJieZang();
    void ShuaXin();
    void SearchNow() override;
    void ColumnSettings(int grid);
    void ToggleLines();

    // Reloads the current page; false (the previous rows stay) when the read failed.
    // withTree: the date tree is rebuilt from the notes' dates read with the count.
    bool DbGrd1Fill(bool withTree = false);
    // Rebuilds the condition from the panel and the date tree, page 1.
    void SetSqlTiaoJian();
    bool SearchShown() const;
    // Rows a page of all notes sorted by serial key or date skips before the kept
    // counts are asked where it starts.
    qint64 fDirectSkip = 2000;
    // Puts a view-mode choice into the customer (handler) group and reloads, as the
    // chooser's "确定" does; none unticks the group.
    void SetCaKanFangShi(bool keHu, const std::optional<DjglSql::TCaKanFangShi> &x);

    // Controls, by what the user sees.
    TFraDanJuMianBan *MianBan = nullptr;   // the left panel: groups, states, date tree
    TKvDbGrid *DbGrd1 = nullptr;
    TKvDbGrid *DbGrd2 = nullptr;
    QLabel *REdt1 = nullptr;        // page text
    QPushButton *BtnCb = nullptr;   // "∨" / "∧"
    QMenu *SetMenu = nullptr;
    QWidget *PnlLeft = nullptr;

protected:
    // The totals row of the line grid; the base has none.
    virtual void SetHeJiRow() {}
    void ListOpened() override;
    void FormClose() override;
    void CloseWriteFailed(const QString &detail) override;
    void LoadPage() override { DbGrd1Fill(); }

private:
    bool m_closeErrorShown = false;
    void buildUi();
    void firstLoad();
    void panelChanged();
    void onCurrentRowChanged();
    void loadLines();
    void showPage(const MemTable &page, const QString &keepLsh);
    bool needRow();
    bool allowed(Qx qx, const QString &action);
    QString currentLsh() const;
    void openXinXi(XianShiFangShi mode, const QString &lsh);
    void mergeRow(const ChangeView &change);
    void removeRow(const ChangeView &change);

    DjglSql::TLieBiao m_list;    // the list's condition
    bool m_countKnown = false;   // Fy's count belongs to m_list
    bool m_treeReady = false;
    QSplitter *m_rightSplit = nullptr;
    TFraDanJuMinXi *m_minXi = nullptr;   // the lines pane
    QSplitter *m_mainSplit = nullptr;
};
