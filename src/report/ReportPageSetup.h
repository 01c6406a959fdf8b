#pragma once
// Page settings of the designer: paper size, orientation and margins in mm.
#include "ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace report {

class ReportPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit ReportPageSetup(const ReportPage &page, QWidget *parent = nullptr);

    // The page with the settings as they stand in the dialog (bands untouched).
    ReportPage page() const;

    QComboBox *paperBox() const { return m_paper; }
    QDoubleSpinBox *widthBox() const { return m_width; }
    QDoubleSpinBox *heightBox() const { return m_height; }
    QRadioButton *portraitButton() const { return m_portrait; }
    QRadioButton *landscapeButton() const { return m_landscape; }
    QDoubleSpinBox *marginBox(Qt::Edge edge) const;

private:
    void paperChosen(int index);
    void orientationChosen();
    void sizeEdited();

    ReportPage m_page;
    QComboBox *m_paper;
    QDoubleSpinBox *m_width, *m_height;
    QRadioButton *m_portrait, *m_landscape;
    QDoubleSpinBox *m_left, *m_right, *m_top, *m_bottom;
    bool m_updating = false;
};

}  // namespace report
