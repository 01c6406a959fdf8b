#pragma once
// The object inspector: the properties of what is selected on the canvas (an
// object or a band). A change made here applies to every selected object and is
// one undo step; typing in one field several times in a row merges into one.
// Positions and sizes are shown in mm. Editors carry object names ("left",
// "fontSize", "dataSet", ...) and accessible names equal to their labels.
#include "ReportDesignCanvas.h"
#include "ReportMemoEditor.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace report {

class ReportDesignProperties : public QWidget {
    Q_OBJECT
public:
    ReportDesignProperties(ReportDesignDocument *doc, ReportDesignCanvas *canvas, QWidget *parent = nullptr);

    void setDataSets(const QList<DesignDataSet> &dataSets);
    void refresh();

    // The editor with this object name ("left", "bold", ...), for the designer and tests.
    template <class T> T *editor(const QString &name) const { return findChild<T *>(name); }

signals:
    void editTextRequested();
    void loadPictureRequested();

private:
    void setRowShown(QWidget *field, bool shown);
    enum Mode {
        ModeNone = 1,
        ModeMemo = 2,
        ModeLine = 4,
        ModeShape = 8,
        ModePicture = 16,
        ModeBand = 32,
        ModeSubreport = 64
    };
    static constexpr int ModeObject = ModeMemo | ModeLine | ModeShape | ModePicture | ModeSubreport;

    void addRow(const QString &label, QWidget *editor, int modes, const QString &name);
    QDoubleSpinBox *mmBox(const QString &name);
    QCheckBox *checkBox(const QString &text, const QString &name);
    QComboBox *comboBox(const QStringList &items, const QString &name);
    QPushButton *colourButton(const QString &name);
    void showColour(QPushButton *button, const QColor &colour);
    bool pickColour(QColor &colour);

    void editObjects(const QString &key, const std::function<void(ReportObject &)> &change);
    void editBand(const QString &key, const std::function<void(ReportBand &)> &change);
    void rename(const QString &name);
    void fillDataSetBox();
    void fillFieldBox(const QString &dataSet);
    QStringList aliasesOf(const QString &dataSet) const;
    void connectEditors();

    ReportDesignDocument *m_doc;
    ReportDesignCanvas *m_canvas;
    QList<DesignDataSet> m_dataSets;
    QGridLayout *m_form;
    QHash<QWidget *, QLabel *> m_labels;   // field -> its label
    QLabel *m_title;
    QHash<QWidget *, int> m_rowModes;
    bool m_updating = false;

    QLineEdit *m_name;
    QDoubleSpinBox *m_left, *m_top, *m_width, *m_height;
    QLabel *m_text;
    QPushButton *m_editText;
    QComboBox *m_fontName;
    QDoubleSpinBox *m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QPushButton *m_fontColor;
    QComboBox *m_hAlign, *m_vAlign;
    QCheckBox *m_frame[4];
    QDoubleSpinBox *m_frameWidth;
    QPushButton *m_frameColor, *m_fill;
    QCheckBox *m_transparent;
    QCheckBox *m_wordWrap;
    QComboBox *m_stretch, *m_displayKind, *m_displayFormat;
    QComboBox *m_dataSet, *m_dataField;
    QCheckBox *m_diagonal;
    QComboBox *m_shape;
    QPushButton *m_loadPicture;
    QCheckBox *m_keepAspect;
    QSpinBox *m_rowCount;
    QCheckBox *m_printOnFirstPage, *m_printOnLastPage, *m_stretched, *m_startNewPage, *m_reprintOnNewPage;
    QLineEdit *m_condition;
};

}  // namespace report
