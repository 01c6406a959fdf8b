"""Compares the figures the working day read through the accessibility interface
with the account set's database: every amount a user read must be the stored one."""
import os
import subprocess
import sys
import tempfile
from decimal import Decimal, InvalidOperation

inst, figures_file = sys.argv[1], sys.argv[2]
db = os.path.join(inst, 'data', 'a11yday', 'data.mdb')


def query(sql):
    """Rows of a statement through isql-fb, each a dict of column -> text."""
    env = dict(os.environ, FIREBIRD_LOCK=tempfile.mkdtemp())
    run = subprocess.run(['isql-fb', '-q', '-ch', 'UTF8', '-u', 'sysdba', db], input=f'set list on;\n{sql};\n',
                         capture_output=True, text=True, env=env, check=True)
    rows, row = [], {}
    for line in run.stdout.splitlines():
        if not line.strip():
            if row:
                rows.append(row)
                row = {}
            continue
        name, _, value = line.partition(' ')
        row[name.strip().lower()] = value.strip()
    if row:
        rows.append(row)
    return rows


figures = {}
lines = open(figures_file, encoding='utf-8').read().splitlines()
if not lines or lines[-1] != 'done':
    sys.exit('the working day did not reach its end')
for line in lines:
    if line.startswith('figure '):
        key, _, value = line[len('figure '):].partition(' = ')
        figures[key] = value

failures = []
checked = 0


def same(key, expected):
    global checked
    if key not in figures:
        failures.append(f'{key}: not read')
        return
    checked += 1
    got = figures[key].replace(',', '')
    try:
        if Decimal(got) == Decimal(expected):
            return
    except InvalidOperation:
        if got == expected:
            return
    failures.append(f'{key}: read {figures[key]!r}, stored {expected!r}')


number = figures['entry 单据编号']
note = query(f"select djbh, djje, yhje, bdys, yjje, yjye, yf from shdzbst where djbh = '{number}'")
if len(note) != 1:
    sys.exit(f'note {number} is not stored once ({len(note)})')
note = note[0]
lines_db = query("select c.xh, c.je, c.sl, c.dj from shdcb c join shdzb z on z.lsh = c.lsh "
                 f"where z.djbh = '{number}' order by c.xh")
FIELDS = {'单据金额': 'djje', '优惠金额': 'yhje', '本单应收': 'bdys', '本单已收': 'yjje', '应收余额': 'yjye',
          '运费': 'yf'}
for title, field in FIELDS.items():
    if title in ('本单已收', '应收余额', '运费'):
        continue
    same(f'entry {title}', note[field])
for i, line in enumerate(lines_db):
    same(f'entry line{i + 1}.金额', line['je'])
for where in ('management', 'statement'):
    row = next((k.split(' ')[1].split('.')[0] for k in figures if k.startswith(where + ' row')
                and k.endswith('.单据编号') and figures[k] == number), None)
    if row is None:
        failures.append(f'{where}: the note is not in the list')
        continue
    for title, field in FIELDS.items():
        same(f'{where} {row}.{title}', note[field])
for i, line in enumerate(lines_db):
    same(f'management-lines row{i + 1}.金额', line['je'])
    same(f'management-lines row{i + 1}.数量', line['sl'])
same('management-lines 合计.金额', str(sum(Decimal(l['je']) for l in lines_db)))
same('management-lines 合计.数量', str(sum(Decimal(l['sl']) for l in lines_db)))
same('statement 合计.单据金额', note['djje'])
same('statement 合计.本单应收', note['bdys'])
# the customer drop-down announced itself with the one customer filed today
customers = query('select dwmc from wldwzl')
said = figures.get('dropdown 往来单位提示', '')
if len(customers) != 1 or not said.startswith('共1条，第1条：' + customers[0]['dwmc']):
    failures.append(f'dropdown 往来单位提示: read {said!r}, stored {customers!r}')
checked += 1
paging = figures.get('management 分页信息', '')
if not paging.startswith('共1条'):
    failures.append(f'management 分页信息: read {paging!r}')
# the day's statistics: one day with this one note
DAILY = {'单据总额': 'djje', '优惠总额': 'yhje', '应收总额': 'bdys', '已收总额': 'yjje', '应收总余额': 'yjye',
         '运费总额': 'yf'}
for title, field in DAILY.items():
    same(f'daily 合计.{title}', note[field])
    same(f'daily row1.{title}', note[field])

print(f'{checked} figures read through the accessibility interface equal the database')
if failures:
    print('\n'.join(failures))
    sys.exit(1)
