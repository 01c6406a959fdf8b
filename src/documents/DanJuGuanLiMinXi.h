#pragma once
// The lower part of the document management window: the lines of the current note
// under the narrow "∨" / "∧" button that folds them away, and the settings that keep
// whether they show and their height between openings.
#include <QWidget>

class QPushButton;
class QSplitter;
class TKvDbGrid;

class TFraDanJuMinXi : public QWidget {
    Q_OBJECT
public:
    explicit TFraDanJuMinXi(QWidget *parent = nullptr);

    QPushButton *BtnCb = nullptr;   // "∨" / "∧"
    TKvDbGrid *DbGrd2 = nullptr;

    bool LinesShown() const;
    // Folds the lines away or shows them again (then: unfolded).
    void Toggle();
    // The height and the folding as section of iniFile keeps them, in the splitter
    // above; and written back (false when a write failed).
    void Restore(QSplitter *split, const QString &section, const QString &iniFile);
    bool Save(const QString &section, const QString &iniFile) const;

signals:
    void unfolded();
};
