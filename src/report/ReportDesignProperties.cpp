/*
 * Side panel that shows and edits the properties of whatever the canvas has selected: the objects,
 * a band, or, with neither, a page summary. Each editor is placed in a grid row tagged with a mask
 * of modes; refresh picks the mode from the selection, shows only the rows whose mask matches and
 * loads the editors from the document. While refresh runs, m_updating is set so editors filled by
 * code do not write back. User edits go through editObjects or editBand into the document's
 * undoable changes, with merge keys so repeated edits of one property on one selection form a
 * single undo step. refresh runs again on every document change and selection change.
 */
#include "ReportDesignProperties.h"

#include "My_DlgBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace report {

namespace {

// Geometry is kept in pixels and shown in millimetres.
double toMm(double px) { return px / PixelsPerMm; }

// A value shown in mm written back in pixels; untouched when it still shows the
// same (two decimals), so merely looking does not shift positions.
double fromMm(double mm, double oldPx)
{
    // With a box showing 12.35 and a stored 12.3456 mm, the difference is under 0.005, so the
    // stored pixel value is kept rather than rounded.
    return std::abs(mm - toMm(oldPx)) < 0.005 ? oldPx : mm * PixelsPerMm;
}

// The order matches the items of the horizontal and vertical alignment combo boxes, so a combo
// index maps straight to an alignment.
const Qt::Alignment hAligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
const Qt::Alignment vAligns[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

}  // namespace

ReportDesignProperties::ReportDesignProperties(ReportDesignDocument *doc, ReportDesignCanvas *canvas, QWidget *parent)
    : QWidget(parent), m_doc(doc), m_canvas(canvas)
{
    auto *outer = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    outer->addWidget(m_title);
    // A grid rather than a form layout: rows are hidden and shown with the selection,
    // and the form layout of this Qt release corrupts its row data doing that.
    m_form = new QGridLayout;
    // The editor column takes the spare width.
    m_form->setColumnStretch(1, 1);
    outer->addLayout(m_form);
    outer->addStretch(1);

    m_name = new QLineEdit;
    // Rows with ModeObject in their mask hold the geometry; the name row also serves bands.
    addRow(tr("名称"), m_name, ModeObject | ModeBand, QStringLiteral("name"));
    m_left = mmBox(QStringLiteral("left"));
    addRow(tr("左(mm)"), m_left, ModeObject, QStringLiteral("left"));
    m_top = mmBox(QStringLiteral("top"));
    addRow(tr("上(mm)"), m_top, ModeObject, QStringLiteral("top"));
    m_width = mmBox(QStringLiteral("width"));
    addRow(tr("宽(mm)"), m_width, ModeObject, QStringLiteral("width"));
    m_height = mmBox(QStringLiteral("height"));
    // The height row serves bands too; its handler resizes the band in that case.
    addRow(tr("高(mm)"), m_height, ModeObject | ModeBand, QStringLiteral("height"));

    m_text = new QLabel;
    m_text->setWordWrap(true);
    // Plain text, so a memo's raw text is never read as rich text.
    m_text->setTextFormat(Qt::PlainText);
    addRow(tr("文本"), m_text, ModeMemo, QStringLiteral("text"));
    m_editText = new QPushButton(tr("编辑文本…"));
    addRow(QString(), m_editText, ModeMemo, QStringLiteral("editText"));
    m_dataField = nullptr;
    // This row serves both memos and bands; its handler tells them apart by what is selected.
    m_dataSet = comboBox({}, QStringLiteral("dataSet"));
    addRow(tr("数据集"), m_dataSet, ModeMemo | ModeBand, QStringLiteral("dataSet"));
    m_dataField = comboBox({}, QStringLiteral("dataField"));
    addRow(tr("字段"), m_dataField, ModeMemo, QStringLiteral("dataField"));

    m_fontName = comboBox({}, QStringLiteral("fontName"));
    m_fontName->setEditable(true);
    // These four families come first; the rest of the system's families follow without duplicates.
    QStringList families = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋")};
    for (const QString &f : QFontDatabase::families())
        if (!families.contains(f))
            families << f;
    m_fontName->addItems(families);
    addRow(tr("字体"), m_fontName, ModeMemo, QStringLiteral("fontName"));
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setRange(1, 500);
    m_fontSize->setDecimals(2);
    // With keyboard tracking off, valueChanged fires when the entry is committed rather than on
    // each keystroke, so typing a size makes one change.
    m_fontSize->setKeyboardTracking(false);
    addRow(tr("字号"), m_fontSize, ModeMemo, QStringLiteral("fontSize"));
    auto *styles = new QWidget;
    auto *styleRow = new QHBoxLayout(styles);
    styleRow->setContentsMargins(0, 0, 0, 0);
    m_bold = checkBox(tr("粗体"), QStringLiteral("bold"));
    m_italic = checkBox(tr("斜体"), QStringLiteral("italic"));
    m_underline = checkBox(tr("下划线"), QStringLiteral("underline"));
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    addRow(tr("字形"), styles, ModeMemo, QStringLiteral("fontStyle"));
    m_fontColor = colourButton(QStringLiteral("fontColor"));
    addRow(tr("文字颜色"), m_fontColor, ModeMemo, QStringLiteral("fontColor"));
    m_hAlign = comboBox({tr("左对齐"), tr("居中"), tr("右对齐"), tr("两端对齐")}, QStringLiteral("hAlign"));
    addRow(tr("水平对齐"), m_hAlign, ModeMemo, QStringLiteral("hAlign"));
    m_vAlign = comboBox({tr("顶端"), tr("居中"), tr("底端")}, QStringLiteral("vAlign"));
    addRow(tr("垂直对齐"), m_vAlign, ModeMemo, QStringLiteral("vAlign"));

    auto *frames = new QWidget;
    auto *frameRow = new QHBoxLayout(frames);
    frameRow->setContentsMargins(0, 0, 0, 0);
    const QString frameNames[] = {QStringLiteral("frameLeft"), QStringLiteral("frameRight"),
                                  QStringLiteral("frameTop"), QStringLiteral("frameBottom")};
    const QString frameTexts[] = {tr("左"), tr("右"), tr("上"), tr("下")};
    // The checkbox order matches the frame line flags used in refresh and connectEditors.
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = checkBox(frameTexts[i], frameNames[i]);
        frameRow->addWidget(m_frame[i]);
    }
    addRow(tr("边框"), frames, ModeMemo | ModePicture, QStringLiteral("frame"));
    m_frameWidth = new QDoubleSpinBox;
    m_frameWidth->setRange(0.1, 100);
    m_frameWidth->setDecimals(1);
    m_frameWidth->setKeyboardTracking(false);
    addRow(tr("线宽"), m_frameWidth, ModeObject, QStringLiteral("frameWidth"));
    m_frameColor = colourButton(QStringLiteral("frameColor"));
    addRow(tr("线条颜色"), m_frameColor, ModeObject, QStringLiteral("frameColor"));
    auto *fillRow = new QWidget;
    auto *fillLayout = new QHBoxLayout(fillRow);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    m_fill = colourButton(QStringLiteral("fill"));
    m_transparent = checkBox(tr("透明"), QStringLiteral("transparent"));
    fillLayout->addWidget(m_fill, 1);
    fillLayout->addWidget(m_transparent);
    // The fill row holds the colour button and the transparency box side by side.
    addRow(tr("填充"), fillRow, ModeMemo | ModeShape | ModePicture, QStringLiteral("fillRow"));

    m_wordWrap = checkBox(tr("自动换行"), QStringLiteral("wordWrap"));
    addRow(QString(), m_wordWrap, ModeMemo, QStringLiteral("wordWrap"));
    m_stretch = comboBox({tr("不伸展"), tr("按文本伸展"), tr("伸展到最高")}, QStringLiteral("stretch"));
    addRow(tr("伸展"), m_stretch, ModeMemo, QStringLiteral("stretch"));
    m_displayKind = comboBox({tr("文本"), tr("数字"), tr("日期时间"), tr("逻辑")}, QStringLiteral("displayKind"));
    addRow(tr("显示格式"), m_displayKind, ModeMemo, QStringLiteral("displayKind"));
    // The first entry is empty and the box is editable, so any format text can be entered.
    m_displayFormat = comboBox({QString(), QStringLiteral("#,##0.00"), QStringLiteral("0.00"), QStringLiteral("%2.2f"),
                                QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy年m月d日")},
                               QStringLiteral("displayFormat"));
    m_displayFormat->setEditable(true);
    addRow(tr("格式"), m_displayFormat, ModeMemo, QStringLiteral("displayFormat"));

    m_diagonal = checkBox(tr("斜线"), QStringLiteral("diagonal"));
    addRow(QString(), m_diagonal, ModeLine, QStringLiteral("diagonal"));
    m_shape = comboBox({tr("矩形"), tr("圆角矩形"), tr("椭圆"), tr("三角形"), tr("菱形"), tr("斜线＼"), tr("斜线／")}, QStringLiteral("shape"));
    addRow(tr("形状"), m_shape, ModeShape, QStringLiteral("shape"));
    m_loadPicture = new QPushButton(tr("载入图片…"));
    addRow(tr("图片"), m_loadPicture, ModePicture, QStringLiteral("loadPicture"));
    m_keepAspect = checkBox(tr("保持比例"), QStringLiteral("keepAspect"));
    addRow(QString(), m_keepAspect, ModePicture, QStringLiteral("keepAspect"));

    m_rowCount = new QSpinBox;
    // The row count range starts at 0.
    m_rowCount->setRange(0, 10000);
    m_rowCount->setKeyboardTracking(false);
    addRow(tr("无数据集时打印行数"), m_rowCount, ModeBand, QStringLiteral("rowCount"));
    m_printOnFirstPage = checkBox(tr("首页打印"), QStringLiteral("printOnFirstPage"));
    addRow(QString(), m_printOnFirstPage, ModeBand, QStringLiteral("printOnFirstPage"));
    m_printOnLastPage = checkBox(tr("末页打印"), QStringLiteral("printOnLastPage"));
    addRow(QString(), m_printOnLastPage, ModeBand, QStringLiteral("printOnLastPage"));
    m_stretched = checkBox(tr("可伸展"), QStringLiteral("stretched"));
    addRow(QString(), m_stretched, ModeBand, QStringLiteral("stretched"));
    m_startNewPage = checkBox(tr("新页开始"), QStringLiteral("startNewPage"));
    addRow(QString(), m_startNewPage, ModeBand, QStringLiteral("startNewPage"));
    m_reprintOnNewPage = checkBox(tr("每页重印"), QStringLiteral("reprintOnNewPage"));
    addRow(QString(), m_reprintOnNewPage, ModeBand, QStringLiteral("reprintOnNewPage"));
    m_condition = new QLineEdit;
    addRow(tr("分组条件"), m_condition, ModeBand, QStringLiteral("condition"));

    connectEditors();
    connect(m_doc, &ReportDesignDocument::changed, this, &ReportDesignProperties::refresh);
    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this, &ReportDesignProperties::refresh);
    refresh();
}

// Rows are appended at the bottom of the grid in the order they are added.
void ReportDesignProperties::addRow(const QString &label, QWidget *editor, int modes, const QString &name)
{
    editor->setObjectName(name);
    // Labelled rows pair a buddy label with the editor and record it so setRowShown can hide both.
    if (!label.isEmpty()) {
        auto *l = new QLabel(label);
        l->setBuddy(editor);
        editor->setAccessibleName(label);
        const int row = m_form->rowCount();
        m_form->addWidget(l, row, 0);
        m_form->addWidget(editor, row, 1);
        m_labels.insert(editor, l);
    } else {
        // Unlabelled rows span both columns and have no label entry.
        m_form->addWidget(editor, m_form->rowCount(), 0, 1, 2);
    }
    // The mode mask decides in refresh whether the row is shown.
    m_rowModes.insert(editor, modes);
}

QDoubleSpinBox *ReportDesignProperties::mmBox(const QString &name)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    // The range goes below zero, so any value the document holds can be shown.
    box->setRange(-10000, 10000);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox *ReportDesignProperties::checkBox(const QString &text, const QString &name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

QComboBox *ReportDesignProperties::comboBox(const QStringList &items, const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

QPushButton *ReportDesignProperties::colourButton(const QString &name)
{
    auto *b = new QPushButton;
    b->setObjectName(name);
    return b;
}

void ReportDesignProperties::showColour(QPushButton *button, const QColor &colour)
{
    // An invalid colour stands for none and is shown as text with the default style.
    if (!colour.isValid()) {
        button->setText(tr("无"));
        button->setStyleSheet(QString());
        return;
    }
    button->setText(colour.name());
    // The text colour follows the background's grey level: below 128 white, otherwise black.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                              .arg(colour.name(), qGray(colour.rgb()) < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

bool ReportDesignProperties::pickColour(QColor &colour)
{
    // The dialog starts from white when there is no colour yet.
    QColorDialog dlg(colour.isValid() ? colour : QColor(Qt::white), this);
    dlg.setWindowTitle(tr("选择颜色"));
    // On cancel, or an invalid pick, the colour passed in is left unchanged.
    if (dialogs().execModal(&dlg) != QDialog::Accepted || !dlg.currentColor().isValid())
        return false;
    colour = dlg.currentColor();
    return true;
}

void ReportDesignProperties::editObjects(const QString &key, const std::function<void(ReportObject &)> &change)
{
    // Values set by refresh must not be written back.
    if (m_updating)
        return;
    const QList<ObjectRef> sel = m_canvas->selection();
    if (sel.isEmpty())
        return;
    QString mergeKey = key;
    // The key lists every selected ref, e.g. left:0.2:1.0, so edits merge only while the same
    // objects stay selected.
    for (ObjectRef r : sel)
        mergeKey += QStringLiteral(":%1.%2").arg(r.band).arg(r.object);
    m_doc->changePage(tr("修改属性"), [&](ReportPage &p) {
        bool any = false;
        for (ObjectRef r : sel) {
            // Refs no longer valid are skipped; if none remain, nothing is recorded.
            if (!m_doc->isValid(r))
                continue;
            change(p.bands[r.band].objects[r.object]);
            any = true;
        }
        return any;
    }, mergeKey);
}

void ReportDesignProperties::editBand(const QString &key, const std::function<void(ReportBand &)> &change)
{
    // Band edits apply only when a band, and no object, is selected.
    if (m_updating || !m_canvas->bandSelected())
        return;
    const int band = m_canvas->currentBand();
    // The key carries the property and the band index, e.g. band:rowCount:3.
    m_doc->changeBand(band, tr("修改栏属性"), change, QStringLiteral("band:%1:%2").arg(key).arg(band));
}

void ReportDesignProperties::rename(const QString &name)
{
    if (m_updating)
        return;
    const QString trimmed = name.trimmed();
    const QList<ObjectRef> sel = m_canvas->selection();
    QString current;
    // Only a single object or a selected band can be renamed; several selected objects leave the
    // name alone.
    if (sel.size() == 1)
        current = m_doc->object(sel.first()).name;
    else if (m_canvas->bandSelected())
        current = m_doc->band(m_canvas->currentBand()).name;
    else
        return;
    // An unchanged name makes no undo step and no check.
    if (trimmed == current)
        return;
    // Names are how expressions (SUM over a band) and the file refer to things.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_\\x{4e00}-\\x{9fff}][A-Za-z0-9_\\x{4e00}-\\x{9fff}]*$"));
    bool taken = false;
    for (const ReportPage &p : m_doc->report().pages)
        for (const ReportBand &b : p.bands) {
            // The check ignores case and skips entries whose name is exactly the current one, so
            // Memo1 may become memo1.
            taken = taken || (b.name != current && b.name.compare(trimmed, Qt::CaseInsensitive) == 0);
            for (const ReportObject &o : b.objects)
                taken = taken || (o.name != current && o.name.compare(trimmed, Qt::CaseInsensitive) == 0);
        }
    // A name must start with a letter, underscore or CJK character and continue with those or
    // digits.
    if (!valid.match(trimmed).hasMatch() || taken) {
        ShowPrompt(taken ? tr("名称“%1”已被使用。").arg(trimmed) : tr("名称“%1”无效。").arg(trimmed));
        // Reloads the panel so the field shows the current name again.
        refresh();
        return;
    }
    if (sel.size() == 1) {
        m_doc->changeObject(sel.first(), tr("改名"), [&](ReportObject &o) { o.name = trimmed; });
    } else {
        const int band = m_canvas->currentBand();
        // Band renames also move child links on this page to the new name, in the same undo step.
        m_doc->changePage(tr("改名"), [&](ReportPage &p) {
            for (ReportBand &b : p.bands)
                if (b.child.compare(current, Qt::CaseInsensitive) == 0)
                    b.child = trimmed;
            p.bands[band].name = trimmed;
            return true;
        });
    }
}

void ReportDesignProperties::setDataSets(const QList<DesignDataSet> &dataSets)
{
    // The known data sets and their field aliases feed the two combo boxes.
    m_dataSets = dataSets;
    refresh();
}

QStringList ReportDesignProperties::aliasesOf(const QString &dataSet) const
{
    for (const DesignDataSet &ds : m_dataSets)
        if (ds.name == dataSet)
            return ds.aliases;
    // An unknown data set offers no fields.
    return {};
}

void ReportDesignProperties::fillDataSetBox()
{
    QStringList names;
    for (const DesignDataSet &ds : m_dataSets)
        names << ds.name;
    for (const QString &n : m_doc->report().dataSets)
        if (!names.contains(n))
            names << n;
    m_dataSet->clear();
    // The empty first entry stands for no data set.
    m_dataSet->addItem(QString());
    // Data sets the template names but the given list lacks are added after it.
    m_dataSet->addItems(names);
}

void ReportDesignProperties::fillFieldBox(const QString &dataSet)
{
    m_dataField->clear();
    m_dataField->addItem(QString());
    // The empty first entry stands for no field.
    m_dataField->addItems(aliasesOf(dataSet));
}

void ReportDesignProperties::setRowShown(QWidget *field, bool shown)
{
    // Unlabelled rows have no label to hide.
    if (QWidget *label = m_labels.value(field))
        label->setVisible(shown);
    field->setVisible(shown);
}

void ReportDesignProperties::refresh()
{
    // Everything set below is display only; m_updating stops the editors' handlers from turning it
    // into changes.
    m_updating = true;
    const QList<ObjectRef> sel = m_canvas->selection();
    int mode = ModeNone;
    // With several objects, the first decides the mode and the values shown; edits still go to all
    // of them.
    const ReportObject *o = sel.isEmpty() ? nullptr : &m_doc->object(sel.first());
    if (o) {
        // Any kind other than memo, line, shape and subreport is treated as a picture.
        mode = o->kind == ObjectKind::Memo     ? ModeMemo
            : o->kind == ObjectKind::Line      ? ModeLine
            : o->kind == ObjectKind::Shape     ? ModeShape
            : o->kind == ObjectKind::Subreport ? ModeSubreport
                                               : ModePicture;
    } else if (m_canvas->bandSelected()) {
        mode = ModeBand;
    }
    for (auto it = m_rowModes.begin(); it != m_rowModes.end(); ++it)
        setRowShown(it.key(), (it.value() & mode) != 0);
    // Refilled every time, so data sets added to the template since appear.
    fillDataSetBox();

    if (o) {
        m_title->setText(sel.size() == 1 ? tr("对象：%1").arg(o->name) : tr("已选 %1 个对象（修改作用于全部）").arg(sel.size()));
        m_name->setText(o->name);
        // A name can be edited only for a single object.
        m_name->setEnabled(sel.size() == 1);
        m_left->setValue(toMm(o->left));
        m_top->setValue(toMm(o->top));
        m_width->setValue(toMm(o->width));
        m_height->setValue(toMm(o->height));
        m_text->setText(o->text);
        m_fontName->setCurrentText(o->fontName);
        m_fontSize->setValue(o->fontSize);
        m_bold->setChecked(o->bold);
        m_italic->setChecked(o->italic);
        m_underline->setChecked(o->underline);
        showColour(m_fontColor, o->fontColor);
        // An alignment missing from the table leaves the combo at its previous index.
        for (int i = 0; i < 4; ++i)
            if (o->hAlign == hAligns[i])
                m_hAlign->setCurrentIndex(i);
        for (int i = 0; i < 3; ++i)
            if (o->vAlign == vAligns[i])
                m_vAlign->setCurrentIndex(i);
        const int lines[] = {FrameLeft, FrameRight, FrameTop, FrameBottom};
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(o->frameLines & lines[i]);
        m_frameWidth->setValue(o->frameWidth);
        showColour(m_frameColor, o->frameColor);
        showColour(m_fill, o->fill);
        // A transparent fill is stored as an invalid colour.
        m_transparent->setChecked(!o->fill.isValid());
        m_wordWrap->setChecked(o->wordWrap);
        m_stretch->setCurrentIndex(int(o->stretch));
        m_displayKind->setCurrentIndex(int(o->displayKind));
        m_displayFormat->setCurrentText(o->displayFormat);
        m_diagonal->setChecked(o->diagonal);
        m_shape->setCurrentIndex(int(o->shape));
        m_keepAspect->setChecked(o->keepAspect);
        // A memo that shows exactly one field offers its data set and field.
        static const QRegularExpression field(QStringLiteral("^\\[<?([^.<>\\[\\]\"]+)\\.\"([^\"]+)\">?\\]$"));
        const auto m = field.match(o->text.trimmed());
        const QString ds = m.hasMatch() ? m.captured(1) : QString();
        m_dataSet->setCurrentText(ds);
        fillFieldBox(ds);
        m_dataField->setCurrentText(m.hasMatch() ? m.captured(2) : QString());
    } else if (mode == ModeBand) {
        const ReportBand &b = m_doc->band(m_canvas->currentBand());
        m_title->setText(tr("%1：%2").arg(ReportDesignDocument::bandCaption(b.kind), b.name));
        m_name->setEnabled(true);
        m_name->setText(b.name);
        m_height->setValue(toMm(b.height));
        // A band's data set missing from the list is added so the combo can show it.
        if (m_dataSet->findText(b.dataSet) < 0)
            m_dataSet->addItem(b.dataSet);
        m_dataSet->setCurrentText(b.dataSet);
        m_rowCount->setValue(b.rowCount);
        m_printOnFirstPage->setChecked(b.printOnFirstPage);
        m_printOnLastPage->setChecked(b.printOnLastPage);
        m_stretched->setChecked(b.stretched);
        m_startNewPage->setChecked(b.startNewPage);
        m_reprintOnNewPage->setChecked(b.reprintOnNewPage);
        m_condition->setText(b.condition);
    } else {
        const ReportPage &p = m_doc->page();
        // With nothing selected, the title sums up the page's paper size and margins.
        m_title->setText(tr("页面：%1 × %2 mm，边距 %3/%4/%5/%6 mm")
                             .arg(p.paperWidth).arg(p.paperHeight).arg(p.leftMargin).arg(p.rightMargin)
                             .arg(p.topMargin).arg(p.bottomMargin));
    }
    m_updating = false;
}

void ReportDesignProperties::connectEditors()
{
    connect(m_name, &QLineEdit::editingFinished, this, [this] { rename(m_name->text()); });
    auto geometry = [this](QDoubleSpinBox *box, const QString &key, double ReportObject::*member) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box, key, member](double mm) {
            // With a band selected, the height box resizes the band instead of editing objects.
            if (m_canvas->bandSelected() && box == m_height) {
                if (!m_updating) {
                    const int band = m_canvas->currentBand();
                    // fromMm keeps the exact stored height when the shown value still matches it.
                    m_doc->resizeBand(band, std::max(0.0, fromMm(mm, m_doc->band(band).height)));
                }
                return;
            }
            editObjects(key, [mm, member](ReportObject &o) {
                double v = fromMm(mm, o.*member);
                // As in resizeObjects, objects other than lines keep width and height of at least
                // 1 pixel.
                if (o.kind != ObjectKind::Line && (member == &ReportObject::width || member == &ReportObject::height))
                    v = std::max(1.0, v);
                o.*member = v;
            });
        });
    };
    geometry(m_left, QStringLiteral("left"), &ReportObject::left);
    geometry(m_top, QStringLiteral("top"), &ReportObject::top);
    geometry(m_width, QStringLiteral("width"), &ReportObject::width);
    geometry(m_height, QStringLiteral("height"), &ReportObject::height);

    // Editing text and loading a picture are handled outside the panel and only signalled here.
    connect(m_editText, &QPushButton::clicked, this, &ReportDesignProperties::editTextRequested);
    connect(m_loadPicture, &QPushButton::clicked, this, &ReportDesignProperties::loadPictureRequested);

    auto fontName = [this] {
        const QString name = m_fontName->currentText().trimmed();
        // An empty font name is ignored.
        if (!name.isEmpty())
            editObjects(QStringLiteral("fontName"), [name](ReportObject &o) { o.fontName = name; });
    };
    // Picking from the list and finishing typed text both apply the name.
    connect(m_fontName, &QComboBox::activated, this, fontName);
    connect(m_fontName->lineEdit(), &QLineEdit::editingFinished, this, fontName);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObjects(QStringLiteral("fontSize"), [v](ReportObject &o) { o.fontSize = v; });
    });
    // Each checkbox writes its bool member on all selected objects, keyed by the property.
    auto flag = [this](QCheckBox *box, const QString &key, bool ReportObject::*member) {
        connect(box, &QCheckBox::toggled, this, [this, key, member](bool on) {
            editObjects(key, [on, member](ReportObject &o) { o.*member = on; });
        });
    };
    flag(m_bold, QStringLiteral("bold"), &ReportObject::bold);
    flag(m_italic, QStringLiteral("italic"), &ReportObject::italic);
    flag(m_underline, QStringLiteral("underline"), &ReportObject::underline);
    flag(m_wordWrap, QStringLiteral("wordWrap"), &ReportObject::wordWrap);
    flag(m_diagonal, QStringLiteral("diagonal"), &ReportObject::diagonal);
    flag(m_keepAspect, QStringLiteral("keepAspect"), &ReportObject::keepAspect);

    auto colour = [this](QPushButton *button, const QString &key, QColor ReportObject::*member) {
        connect(button, &QPushButton::clicked, this, [this, key, member] {
            const QList<ObjectRef> sel = m_canvas->selection();
            if (sel.isEmpty())
                return;
            // The dialog starts from the first selected object's colour; the pick goes to all of
            // them.
            QColor c = m_doc->object(sel.first()).*member;
            if (pickColour(c))
                editObjects(key, [c, member](ReportObject &o) { o.*member = c; });
        });
    };
    colour(m_fontColor, QStringLiteral("fontColor"), &ReportObject::fontColor);
    colour(m_frameColor, QStringLiteral("frameColor"), &ReportObject::frameColor);
    colour(m_fill, QStringLiteral("fill"), &ReportObject::fill);
    connect(m_transparent, &QCheckBox::toggled, this, [this](bool on) {
        editObjects(QStringLiteral("fill"), [on](ReportObject &o) {
            // Turning transparency off fills white only when the object was transparent; an
            // existing colour is kept.
            if (on)
                o.fill = QColor();
            else if (!o.fill.isValid())
                o.fill = Qt::white;
        });
    });

    // activated fires only on user choice, so refresh setting the index starts no edit.
    connect(m_hAlign, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("hAlign"), [i](ReportObject &o) { o.hAlign = hAligns[i]; });
    });
    connect(m_vAlign, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("vAlign"), [i](ReportObject &o) { o.vAlign = vAligns[i]; });
    });
    const int lines[] = {FrameLeft, FrameRight, FrameTop, FrameBottom};
    for (int i = 0; i < 4; ++i) {
        const int line = lines[i];
        connect(m_frame[i], &QCheckBox::toggled, this, [this, line](bool on) {
            // Each frame line has its own merge key and sets or clears only its own flag.
            editObjects(QStringLiteral("frame%1").arg(line), [on, line](ReportObject &o) {
                o.frameLines = on ? (o.frameLines | line) : (o.frameLines & ~line);
            });
        });
    }
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObjects(QStringLiteral("frameWidth"), [v](ReportObject &o) { o.frameWidth = v; });
    });
    connect(m_stretch, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("stretch"), [i](ReportObject &o) { o.stretch = StretchMode(i); });
    });
    connect(m_displayKind, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("displayKind"), [i](ReportObject &o) { o.displayKind = DisplayKind(i); });
    });
    auto displayFormat = [this] {
        const QString f = m_displayFormat->currentText();
        editObjects(QStringLiteral("displayFormat"), [f](ReportObject &o) { o.displayFormat = f; });
    };
    // Choosing from the list and finishing typed text both apply the format.
    connect(m_displayFormat, &QComboBox::activated, this, displayFormat);
    connect(m_displayFormat->lineEdit(), &QLineEdit::editingFinished, this, displayFormat);
    connect(m_shape, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("shape"), [i](ReportObject &o) { o.shape = ShapeKind(i); });
    });

    connect(m_dataSet, &QComboBox::activated, this, [this] {
        const QString ds = m_dataSet->currentText();
        // A band stores the data set itself.
        if (m_canvas->bandSelected()) {
            editBand(QStringLiteral("dataSet"), [ds](ReportBand &b) { b.dataSet = ds; });
            return;
        }
        // For a memo the data set only narrows the field list; the field sets the text.
        m_updating = true;
        fillFieldBox(ds);
        m_updating = false;
    });
    connect(m_dataField, &QComboBox::activated, this, [this] {
        const QString ds = m_dataSet->currentText(), alias = m_dataField->currentText();
        // Both a data set and a field are needed before any text is written.
        if (ds.isEmpty() || alias.isEmpty())
            return;
        const QString text = ReportMemoEditor::fieldText(ds, alias);
        editObjects(QStringLiteral("text"), [text](ReportObject &o) {
            // Non-memo objects in a mixed selection keep their text.
            if (o.kind == ObjectKind::Memo)
                o.text = text;
        });
    });

    // Guarded by editBand, so it acts only when a band is selected.
    connect(m_rowCount, &QSpinBox::valueChanged, this, [this](int n) {
        editBand(QStringLiteral("rowCount"), [n](ReportBand &b) { b.rowCount = n; });
    });
    auto bandFlag = [this](QCheckBox *box, const QString &key, bool ReportBand::*member) {
        connect(box, &QCheckBox::toggled, this, [this, key, member](bool on) {
            editBand(key, [on, member](ReportBand &b) { b.*member = on; });
        });
    };
    bandFlag(m_printOnFirstPage, QStringLiteral("printOnFirstPage"), &ReportBand::printOnFirstPage);
    bandFlag(m_printOnLastPage, QStringLiteral("printOnLastPage"), &ReportBand::printOnLastPage);
    bandFlag(m_stretched, QStringLiteral("stretched"), &ReportBand::stretched);
    bandFlag(m_startNewPage, QStringLiteral("startNewPage"), &ReportBand::startNewPage);
    bandFlag(m_reprintOnNewPage, QStringLiteral("reprintOnNewPage"), &ReportBand::reprintOnNewPage);
    // The condition is applied when editing finishes, not on each keystroke.
    connect(m_condition, &QLineEdit::editingFinished, this, [this] {
        const QString c = m_condition->text();
        editBand(QStringLiteral("condition"), [c](ReportBand &b) { b.condition = c; });
    });
}

}  // namespace report
