"""A small driver over AT-SPI: finds what the user sees by role and name, presses,
types and reads, waiting for windows as a user would wait for them."""
import time

import pyatspi
from gi.repository import Atspi, GLib

# A press that opens a modal window is answered only when that window closes: calls
# give up after two seconds, and a press that times out has still been done.
Atspi.set_timeout(2000, -1)

APP_NAME = '送货单管理'


class NotFound(AssertionError):
    pass


def app(timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        desk = pyatspi.Registry.getDesktop(0)
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and APP_NAME in (a.name or ''):
                return a
        time.sleep(0.2)
    raise NotFound('the program never appeared on the accessibility bus')


def walk(acc, depth=0, limit=40):
    """Every object below acc (itself included), depth first; tables are not entered."""
    if acc is None:
        return
    yield acc
    if depth >= limit:
        return
    try:
        if acc.getRole() == pyatspi.ROLE_TABLE:
            return
        n = acc.childCount
    except Exception:
        return
    for i in range(n):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name=None, contains=None, timeout=15, visible=True):
    """The first object of that role whose name equals name (or contains contains)."""
    end = time.time() + timeout
    while True:
        for acc in walk(root):
            try:
                if acc.getRole() != role:
                    continue
                n = acc.name or ''
            except Exception:
                continue
            if name is not None and n != name:
                continue
            if contains is not None and contains not in n:
                continue
            if visible and not showing(acc):
                continue
            return acc
        if time.time() > end:
            raise NotFound(f'no {pyatspi.Accessible.getRoleName(root) if False else role} named {name or contains!r}')
        time.sleep(0.2)


def window(title=None, contains=None, timeout=20):
    """A top-level window or dialog of the program by its title."""
    end = time.time() + timeout
    while True:
        a = app()
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            try:
                t = w.name or ''
            except Exception:
                continue
            if (title is not None and t == title) or (contains is not None and contains in t):
                return w
        if time.time() > end:
            raise NotFound(f'no window {title or contains!r}')
        time.sleep(0.2)


def press(acc):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = next((i for i, n in enumerate(names) if n.lower() in ('press', 'click', 'toggle')), 0)
    try:
        action.doAction(index)
    except GLib.GError as e:
        if 'reply' not in str(e):
            raise
    time.sleep(0.3)


def button(root, name, timeout=15):
    return find(root, pyatspi.ROLE_PUSH_BUTTON, name, timeout=timeout)


def click(root, name, timeout=15):
    press(button(root, name, timeout))


def focus(acc):
    acc.queryComponent().grabFocus()
    time.sleep(0.1)


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)
    time.sleep(0.05)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def keys(text):
    """Types text at the focus as a keyboard would. A character the keyboard map lacks
    borrows a spare key for its moment, so characters go one at a time."""
    import subprocess
    for ch in text:
        subprocess.run(['xdotool', 'type', '--delay', '40', ch], check=True)
        time.sleep(0.03 if ch.isascii() else 0.12)
    time.sleep(0.1)


def key(sym):
    """One key by its X keysym name (Return, Tab, Down…)."""
    import subprocess
    subprocess.run(['xdotool', 'key', sym], check=True)
    time.sleep(0.15)


def table_cells(table):
    """Rows of a table as the user reads them: {column title: cell text}."""
    t = table.queryTable()
    titles = [t.getColumnDescription(c) for c in range(t.nColumns)]
    rows = []
    for r in range(t.nRows):
        rows.append({titles[c]: t.getAccessibleAt(r, c).name for c in range(t.nColumns)})
    return rows


def click_at(acc):
    """A real mouse click in the middle of what the object covers on screen."""
    import subprocess
    x, y, w, h = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h // 2), 'click', '1'], check=True)
    time.sleep(0.3)


def choose_tab(root, contains):
    """Brings the tab whose caption holds the text to the front."""
    tab = find(root, pyatspi.ROLE_PAGE_TAB, contains=contains, visible=False)
    parent = tab.parent
    index = tab.getIndexInParent()
    try:
        parent.querySelection().selectChild(index)
    except Exception:
        press(tab)
    time.sleep(0.5)


def choose(combo, item):
    """Picks an item of a combo box as a user does: opens the list and clicks the item."""
    click_at(combo)
    time.sleep(0.4)
    lst = combo.getChildAtIndex(0)
    names = [lst.getChildAtIndex(i).name for i in range(lst.childCount)]
    click_at(lst.getChildAtIndex(names.index(item)))
    time.sleep(0.3)
    if fresh_name(combo) != item:
        raise AssertionError(f'combo box shows {fresh_name(combo)!r}, not {item!r}')


def fresh_name(acc):
    """The name as the program gives it now, not as the bus last cached it."""
    try:
        acc.clearCache()
    except Exception:
        pass
    return acc.name or ''
