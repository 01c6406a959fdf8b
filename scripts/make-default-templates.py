#!/usr/bin/env python3
"""Writes the default print templates of the 14 template types into
schema/templates/<type>.fr3, from which the build fills the table dymb of the
template account set. The delivery note is laid out on a 241 x 140 mm continuous
form; the statements and statistics on A4. Run by hand after changing a layout:

    python3 scripts/make-default-templates.py
"""
from pathlib import Path
from xml.sax.saxutils import escape

OUT = Path(__file__).resolve().parent.parent / "schema" / "templates"
MM = 96 / 25.4          # pixels per millimetre at 96 dpi
FONT = "宋体"


def attr(v):
    return escape(str(v), {'"': "&#34;", "\n": "&#13;&#10;"})


def memo(name, left, top, width, height, text, size=13, bold=False, halign="haLeft",
         frame=0, fmt=None, valign="vaCenter", fill=None):
    a = [f'Name="{name}"', f'Left="{left:g}"', f'Top="{top:g}"', f'Width="{width:g}"', f'Height="{height:g}"',
         f'Font.Charset="134"', f'Font.Color="0"', f'Font.Height="-{size}"', f'Font.Name="{FONT}"',
         f'Font.Style="{1 if bold else 0}"', f'HAlign="{halign}"', f'VAlign="{valign}"',
         f'Frame.Typ="{frame}"', 'WordWrap="False"']
    if fill:
        a.append(f'Color="{fill}"')
    if fmt:
        a += ['DisplayFormat.Kind="fkNumeric"', f'DisplayFormat.FormatStr="{attr(fmt)}"']
    a.append(f'Memo.UTF8="{attr(text)}" ParentFont="False"')
    return "      <TfrxMemoView " + " ".join(a) + "/>"


def band(kind, name, top, height, width, objects, extra=""):
    return (f'    <{kind} Name="{name}" Height="{height:g}" Left="0" Top="{top:g}" Width="{width:g}"{extra}>\n'
            + "\n".join(objects) + f"\n    </{kind}>")


def report(datasets, paper, margins, bands):
    w, h = paper
    l, t, r, b = margins
    items = "\n".join(f'    <item DataSetName="{d}"/>' for d in datasets)
    return (f'<?xml version="1.0" encoding="utf-8"?>\n'
            f'<TfrxReport Version="4.7" ScriptLanguage="PascalScript">\n'
            f'  <Datasets>\n{items}\n  </Datasets>\n  <Variables/>\n'
            f'  <TfrxReportPage Name="Page1" PaperWidth="{w}" PaperHeight="{h}" PaperSize="256" '
            f'LeftMargin="{l}" RightMargin="{r}" TopMargin="{t}" BottomMargin="{b}">\n'
            + "\n".join(bands) + "\n  </TfrxReportPage>\n</TfrxReport>\n")


def money(expr):
    return f"[FormatFloat('#,##0.00',{expr})]"


# ---------------------------------------------------------------- delivery note
def delivery_note():
    width = round((241 - 20) * MM)  # 835
    cols = [  # caption, width, cell text, align
        ("序号", 40, None, "haCenter"),
        ("商品名称", 175, '[<从表."商品名称">]', "haLeft"),
        ("型号规格", 120, '[<从表."型号规格">]', "haLeft"),
        ("单位", 50, '[<从表."单位">]', "haCenter"),
        ("数量", 80, "[FormatFloat('#,##0.##',<从表.\"数量\">)]", "haRight"),
        ("单价", 90, "[FormatFloat('#,##0.00',<从表.\"单价\">)]", "haRight"),
        ("金额", 110, money('<从表."金额">'), "haRight"),
        ("备注", width - 665, '[<从表."备注">]', "haLeft"),
    ]
    x = 0
    header, detail, blank = [], [], []
    for i, (cap, cw, text, al) in enumerate(cols):
        header.append(memo(f"H{i}", x, 0, cw, 22, cap, bold=True, halign="haCenter", frame=15, fill="15790320"))
        detail.append(memo(f"D{i}", x, 0, cw, 20, text or "[Line#]", halign=al, frame=15))
        blank.append(memo(f"K{i}", x, 0, cw, 20, '[<空行."序号">]' if i == 0 else "", halign="haCenter", frame=15))
        x += cw
    title = [
        memo("Gsm", 0, 0, width, 28, '[<系统设置."公司名称">]', size=20, bold=True, halign="haCenter"),
        memo("Bt", 0, 28, width, 22, "送 货 单", size=17, bold=True, halign="haCenter"),
        memo("Lx", 0, 50, width, 16, '地址：[<系统设置."公司地址">]    电话：[<系统设置."电话">]    传真：[<系统设置."传真">]',
             size=11, halign="haCenter"),
    ]
    third = width / 3
    master = [
        memo("Kh", 0, 2, third * 1.4, 18, '客户：[<主表."客户名称">]'),
        memo("Rq", third * 1.4, 2, third * 0.7, 18, "日期：[FormatDateTime('yyyy-mm-dd',<主表.\"业务日期\">)]"),
        memo("Dh", third * 2.1, 2, width - third * 2.1, 18, '单号：[<主表."单据编号">]', halign="haRight"),
        memo("Dz", 0, 22, third * 1.4, 18, '收货地址：[<主表."收货地址">]'),
        memo("Lxr", third * 1.4, 22, third * 0.7, 18, '收货人：[<主表."收货人">]  [<主表."收货电话">]'),
        memo("Jsr", third * 2.1, 22, width - third * 2.1, 18, '经手人：[<主表."经手人">]', halign="haRight"),
    ]
    total = 'SUM(<从表."金额">,DetailData1)'
    summary = [
        memo("DaXie", 0, 0, 555, 22, f"合计金额（大写）：[f数字转大写金额({total})]", bold=True, frame=15),
        memo("HeJi", 555, 0, width - 555, 22, f"合计：{money(total)}", bold=True, halign="haRight", frame=15),
        memo("Bz", 0, 22, width, 20, '备注：[<主表."备注">]', frame=15),
        memo("Qz", 0, 48, width, 18,
             '制单：[<主表."录入员">]        审核：[<主表."审核人">]        送货人：____________        收货人签字：____________'),
    ]
    footer = [memo("Ye", 0, 0, width, 16, "第[Page#]页/共[TotalPages#]页", size=11, halign="haRight")]
    bands = [
        band("TfrxReportTitle", "ReportTitle1", 0, 68, width, title),
        band("TfrxMasterData", "MasterData1", 70, 42, width, master, ' DataSetName="主表"'),
        band("TfrxHeader", "Header1", 114, 22, width, header, ' ReprintOnNewPage="True"'),
        band("TfrxDetailData", "DetailData1", 138, 20, width, detail, ' DataSetName="从表"'),
        band("TfrxMasterData", "MasterData2", 160, 20, width, blank, ' DataSetName="空行"'),
        band("TfrxReportSummary", "ReportSummary1", 182, 68, width, summary),
        band("TfrxPageFooter", "PageFooter1", 252, 18, width, footer),
    ]
    return report(["主表", "从表", "空行", "系统设置"], (241, 140), (10, 8, 10, 6), bands)


# ---------------------------------------------------------------- A4 reports
A4_WIDTH = round(190 * MM)  # 718

RECON_CONDITION = ("期间：[FormatDateTime('yyyy-mm-dd',<统计条件.\"起日\">)] 至 "
                   "[FormatDateTime('yyyy-mm-dd',<统计条件.\"止日\">)]    客户：[<统计条件.\"往来单位名称\">]    "
                   "经手人：[<统计条件.\"经手人名\">]    账款：[<统计条件.\"账款状态\">]    审核：[<统计条件.\"审核状态\">]")
STATS_CONDITION = '统计条件：[<统计条件."统计条件">]'


def a4_report(title, data_set, condition, cols):
    """cols: caption, relative width, kind ('text', 'date', 'qty', 'price', 'money'), summed."""
    total_rel = sum(c[1] for c in cols)
    widths = [round(A4_WIDTH * c[1] / total_rel) for c in cols]
    widths[-1] = A4_WIDTH - sum(widths[:-1])
    header, data, summary = [], [], []
    x = 0
    label_done = False
    for i, ((cap, _, kind, summed), cw) in enumerate(zip(cols, widths)):
        ref = f'<{data_set}."{cap}">'
        text = {"text": f"[{ref}]",
                "date": f"[FormatDateTime('yyyy-mm-dd',{ref})]",
                "qty": f"[FormatFloat('#,##0.##',{ref})]",
                "price": f"[FormatFloat('#,##0.00',{ref})]",
                "money": money(ref)}[kind]
        align = "haRight" if kind in ("qty", "price", "money") else "haLeft"
        header.append(memo(f"H{i}", x, 0, cw, 22, cap, bold=True, halign="haCenter", frame=15, fill="15790320"))
        data.append(memo(f"D{i}", x, 0, cw, 20, text, halign=align, frame=15))
        if summed:
            fmt = "'#,##0.##'" if kind == "qty" else "'#,##0.00'"
            summary.append(memo(f"S{i}", x, 0, cw, 22, f"[FormatFloat({fmt},SUM({ref},MasterData1))]", bold=True,
                                halign="haRight", frame=15))
        elif not label_done:
            summary.append(memo(f"S{i}", x, 0, cw, 22, "合计", bold=True, halign="haCenter", frame=15))
            label_done = True
        else:
            summary.append(memo(f"S{i}", x, 0, cw, 22, "", frame=15))
        x += cw
    title_objs = [
        memo("Gsm", 0, 0, A4_WIDTH, 24, '[<系统设置."公司名称">]', size=17, bold=True, halign="haCenter"),
        memo("Bt", 0, 26, A4_WIDTH, 26, title, size=20, bold=True, halign="haCenter"),
        memo("Tj", 0, 56, A4_WIDTH, 18, condition, size=12),
    ]
    footer = [
        memo("Rq", 0, 0, 300, 16, "打印日期：[FormatDateTime('yyyy-mm-dd',Date)]    打印人：[<系统设置.\"当前操作员\">]",
             size=11),
        memo("Ye", A4_WIDTH - 200, 0, 200, 16, "第[Page#]页/共[TotalPages#]页", size=11, halign="haRight"),
    ]
    bands = [
        band("TfrxReportTitle", "ReportTitle1", 0, 80, A4_WIDTH, title_objs),
        band("TfrxHeader", "Header1", 82, 22, A4_WIDTH, header, ' ReprintOnNewPage="True"'),
        band("TfrxMasterData", "MasterData1", 106, 20, A4_WIDTH, data, f' DataSetName="{data_set}"'),
        band("TfrxReportSummary", "ReportSummary1", 128, 22, A4_WIDTH, summary),
        band("TfrxPageFooter", "PageFooter1", 160, 18, A4_WIDTH, footer),
    ]
    return report([data_set, "统计条件", "系统设置"], (210, 297), (10, 10, 10, 10), bands)


def min_xi(first, first_kind="text"):
    return [(first, 3, first_kind, False), ("总数量", 2, "qty", True), ("均价", 2, "price", False),
            ("总金额", 2, "money", True)]


def zen_ti(first):
    return [(first, 3, "text", False)] + [(c, 2, "money", True) for c in
                                          ("单据总额", "优惠总额", "应收总额", "已收总额", "应收总余额", "运费总额")]


TEMPLATES = {
    "ShdMb": delivery_note,
    "ShMxTjMb": lambda: a4_report("送货明细对账单", "明细表", RECON_CONDITION, [
        ("单据编号", 3, "text", False), ("业务日期", 2, "date", False), ("客户名称", 3, "text", False),
        ("商品名称", 3, "text", False), ("型号规格", 2, "text", False), ("单位", 1, "text", False),
        ("数量", 2, "qty", True), ("单价", 2, "price", False), ("金额", 2, "money", True)]),
    "ShdjTjMb": lambda: a4_report("送货单对账单", "主表", RECON_CONDITION, [
        ("单据编号", 3, "text", False), ("业务日期", 2, "date", False), ("客户名称", 3, "text", False),
        ("经手人", 2, "text", False), ("单据金额", 2, "money", True), ("优惠金额", 2, "money", True),
        ("本单应收", 2, "money", True), ("本单已收", 2, "money", True), ("应收余额", 2, "money", True)]),
    "XsMxtjAnRMb": lambda: a4_report("销售明细情况报表（按日）", "主表", STATS_CONDITION, min_xi("日期")),
    "XsMxtjAnYMb": lambda: a4_report("销售明细情况报表（按月）", "主表", STATS_CONDITION, min_xi("日期")),
    "XsMxtjAnNMb": lambda: a4_report("销售明细情况报表（按年）", "主表", STATS_CONDITION, min_xi("日期")),
    "XsMxtjAnKhMb": lambda: a4_report("销售明细情况报表（按客户）", "主表", STATS_CONDITION, min_xi("客户名称")),
    "XsMxtjAnJsrMb": lambda: a4_report("销售明细情况报表（按经手人）", "主表", STATS_CONDITION, min_xi("经手人姓名")),
    "XsMxtjAnSpMb": lambda: a4_report("销售明细情况报表（按商品）", "主表", STATS_CONDITION, min_xi("商品")),
    "XstjAnRMb": lambda: a4_report("销售整体情况报表（按日）", "主表", STATS_CONDITION, zen_ti("日期")),
    "XstjAnYMb": lambda: a4_report("销售整体情况报表（按月）", "主表", STATS_CONDITION, zen_ti("日期")),
    "XstjAnNMb": lambda: a4_report("销售整体情况报表（按年）", "主表", STATS_CONDITION, zen_ti("日期")),
    "XstjAnKhMb": lambda: a4_report("销售整体情况报表（按客户）", "主表", STATS_CONDITION, zen_ti("客户名称")),
    "XstjAnJsrMb": lambda: a4_report("销售整体情况报表（按经手人）", "主表", STATS_CONDITION, zen_ti("经手人姓名")),
}

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for mblx, make in TEMPLATES.items():
        (OUT / f"{mblx}.fr3").write_text(make(), encoding="utf-8")
        print(OUT / f"{mblx}.fr3")
