"""A working day driven from outside, as a screen reader user drives it: an account
set, a note with three lines saved and audited, the note in management, its
statement, a daily statistics view. Every figure read through the accessibility
interface is written out as `figure <where> <what> = <text>` lines; the caller
compares them with the database once the program has ended."""
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_driver import (NotFound, app, button, choose, choose_tab, click, click_at, find, focus, key, keys, press, set_text, table_cells,
                          text_of, walk, window)

out = open(sys.argv[1], 'w', encoding='utf-8')


def figure(where, what, text):
    out.write(f'figure {where} {what} = {text}\n')
    out.flush()


def same_button(name, answer):
    """A button's text as the user reads it: without its mnemonic ("是(&Y)", "&Yes")."""
    plain = name.replace('&', '').split('(')[0].strip()
    english = {'是': 'Yes', '否': 'No', '确定': 'OK'}
    return plain in (answer, english.get(answer))


def message(expect=None, answer='确定', timeout=20):
    """The message box that comes up: its text, answered with the given button."""
    end = time.time() + timeout
    while time.time() < end:
        a = app()
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            try:
                if w.getRole() not in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
                    continue
                labels = [x.name for x in walk(w) if x.getRole() == pyatspi.ROLE_LABEL and x.name]
                buttons = [x for x in walk(w) if x.getRole() == pyatspi.ROLE_PUSH_BUTTON
                           and same_button(x.name or '', answer)]
            except Exception:
                continue
            if buttons and labels and (expect is None or any(expect in l for l in labels)):
                text = ' '.join(labels)
                press(buttons[0])
                time.sleep(0.3)
                return text
        time.sleep(0.2)
    raise NotFound(f'no message {expect!r}')


def prompt(value, title_part=None):
    """The input box: types the value and confirms."""
    end = time.time() + 20
    while time.time() < end:
        a = app()
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            edits = [x for x in walk(w) if x.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT)]
            if w.getRole() == pyatspi.ROLE_DIALOG and len(edits) == 1 and (title_part is None or title_part in (w.name or '')):
                set_text(edits[0], value)
                press(button(w, '确定'))
                time.sleep(0.3)
                return
        time.sleep(0.2)
    raise NotFound('no input box')


def read_grid(where, root, name, key_title=None, key=None):
    """Every row the grid shows (or the one whose key column holds key) and its
    footer's totals, as figures."""
    table = find(root, pyatspi.ROLE_TABLE, name)
    end = time.time() + 20
    rows = table_cells(table)
    while not rows and time.time() < end:
        time.sleep(0.3)
        rows = table_cells(table)
    for r, row in enumerate(rows):
        if key_title is not None and row.get(key_title) != key:
            continue
        for title, text in row.items():
            figure(where, f'row{r + 1}.{title}', text)
    try:
        footer = find(root, pyatspi.ROLE_FOOTER, name + '合计', timeout=1)
    except NotFound:
        return rows   # a grid without totals
    for i in range(footer.childCount):
        cell = footer.getChildAtIndex(i)
        if cell.name:
            figure(where, f'合计.{cell.description}', cell.name)
    return rows


def labelled(root, name, role=pyatspi.ROLE_TEXT):
    return find(root, role, name)


def report_windows():
    """What stood on the screen when the day stopped: every window with its texts."""
    a = app()
    for i in range(a.childCount):
        w = a.getChildAtIndex(i)
        texts = [x.name for x in walk(w, limit=12) if x.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_FRAME)
                 and x.name]
        print('window', repr(w.name), texts[:12])


sys.excepthook = lambda kind, value, tb: (sys.__excepthook__(kind, value, tb), report_windows())

# --- account set and login
chooser = window('账套选择', timeout=60)
click(chooser, '建立新的账套')
prompt('123')
form = window('账套信息')
set_text(labelled(form, '账套名'), '无障碍测试公司')
set_text(labelled(form, '账套文件夹名'), 'a11yday')
click(form, '确定')
figure('chooser', 'message', message('创建成功'))
press(find(chooser, pyatspi.ROLE_TABLE_CELL, '无障碍测试公司') if False else button(chooser, '进入当前账套'))
login = window('登录到系统')
user = find(login, pyatspi.ROLE_COMBO_BOX, '用户名')
set_text(next(x for x in walk(user) if x.getRole() == pyatspi.ROLE_TEXT), '默认员工')
click(login, '确定')
main = window(contains='送货单管理助手_')
click(main, '新增送货单')

# --- a note with three lines: the customer and the products are new, the program files them
entry = window(contains='送货单信息')
set_text(labelled(entry, '经手人'), '默认员工')
set_text(labelled(entry, '客户名称'), '华东五金有限公司')
grid = find(entry, pyatspi.ROLE_TABLE, '商品明细')
LINES = [('六角螺栓', 'M8', '只', '1.25', '8'), ('平垫圈', 'D8', '只', '0.10', '100'), ('弹簧垫圈', 'D8', '只', '0.35', '40')]
for r, line in enumerate(LINES):
    click_at(grid.queryTable().getAccessibleAt(r, 1))
    time.sleep(0.4)
    for value in line:
        keys(value)
        key('Tab')
    t = grid.queryTable()
    typed = [t.getAccessibleAt(r, c).name for c in range(1, 6)]
    if typed[:3] != list(line[:3]):
        # the keyboard lost a key (a loaded machine): the caller may start the day again
        print(f'line {r + 1} reads {typed}, typed {line}')
        sys.exit(3)
for r, line in enumerate(LINES):
    t = grid.queryTable()
    titles = [t.getColumnDescription(c) for c in range(t.nColumns)]
    figure('entry', f'line{r + 1}.金额', t.getAccessibleAt(r, titles.index('金额')).name)
for name in ('单据编号', '单据金额', '优惠金额', '本单应收', '本单已收'):
    figure('entry', name, text_of(labelled(entry, name)))
number = text_of(labelled(entry, '单据编号'))
click(entry, '保存/审核')
figure('entry', 'message', message())
click(entry, '取消')
time.sleep(1)

# --- a second note: the drop-down of known customers is announced when it appears
heard = []


def on_description(event):
    try:
        event.source.clearCache()
        heard.append((event.source.name, event.source.description))
    except Exception:
        pass


# suggestions are off in a new account set: switched on as a user does, in the settings
press(find(main, pyatspi.ROLE_MENU_ITEM, '杂项设置', visible=False))
settings = window('杂项设置')
switch = find(settings, pyatspi.ROLE_CHECK_BOX, '启用实时提示')
if not switch.getState().contains(pyatspi.STATE_CHECKED):
    press(switch)
click(settings, '保存')
time.sleep(0.5)
KIND = 'object:property-change:accessible-description'
pyatspi.Registry.registerEventListener(on_description, KIND)
click(main, '新增送货单')
entry = window(contains='送货单信息')
focus(labelled(entry, '客户名称'))
keys('华东')   # the start of the customer's name
end = time.time() + 15
context = GLib.MainContext.default()
while time.time() < end and not any(name == '往来单位提示' for name, _ in heard):
    while context.pending():
        context.iteration(False)
    time.sleep(0.05)
pyatspi.Registry.deregisterEventListener(on_description, KIND)
said = [d for name, d in heard if name == '往来单位提示']
figure('dropdown', '往来单位提示', said[-1] if said else '(nothing announced)')
click(entry, '取消')
time.sleep(1)

# --- the note in management
click(main, '送货单管理')
manage = find(main, pyatspi.ROLE_FRAME, '送货单据管理')
read_grid('management', manage, '单据列表', key_title='单据编号', key=number)
read_grid('management-lines', manage, '单据明细')
figure('management', '分页信息', find(manage, pyatspi.ROLE_LABEL, '分页信息').description)
choose_tab(main, '图形菜单')
click(main, '送货单据对账单')
statement = find(main, pyatspi.ROLE_FRAME, '送货单据对账')
choose(find(statement, pyatspi.ROLE_COMBO_BOX, '前1月'), '本月')
click(statement, '生成报表')
time.sleep(2)
read_grid('statement', statement, '统计结果', key_title='单据编号', key=number)

# --- a daily statistics view
choose_tab(main, '图形菜单')
click(main, '整体统计')
click(main, '按日统计')
daily = find(main, pyatspi.ROLE_FRAME, '销售整体情况日报表')
choose(find(daily, pyatspi.ROLE_COMBO_BOX, '前1月'), '本月')
click(daily, '生成报表')
time.sleep(2)
choose_tab(daily, '报表')   # the chart comes first; the figures are on the report page
read_grid('daily', daily, '统计结果')

# --- the end of the day
quit_item = find(main, pyatspi.ROLE_MENU_ITEM, '退出系统', visible=False)
press(quit_item)
message('确认要关闭软件吗', answer='是')
out.write('done\n')
out.close()
