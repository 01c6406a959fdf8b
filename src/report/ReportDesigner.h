#pragma once
// The designer window: the page canvas in the middle, the object inspector on
// the right, a toolbar for saving, undo and redo, clipboard, new objects, bands
// and page settings. It edits the pages a template has; it offers no way to add
// or delete pages, start a new report or preview. Shown modally through the
// dialog seam by whoever opens it.
//
// Closing with unsaved changes asks "模板已修改，是否保存？". As everywhere in the
// program only "No" refuses: "No" closes without saving; "Yes" (or closing the
// question box) saves first, and a failed save keeps the designer open so no
// work is lost.
#include "ReportDataSource.h"
#include "ReportDesignCanvas.h"
#include "ReportDesignDocument.h"
#include "ReportDesignProperties.h"
#include "ReportFunctions.h"
#include "ReportMemoEditor.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;

namespace report {

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // False when the file is not a template; lastError() says why.
    bool openFile(const QString &path);
    QString lastError() const { return m_error; }

    // What the memo editor and the inspector offer: the data sets with their
    // field aliases, and the program's functions.
    void setDataSets(const QList<const ReportDataSource *> &dataSets);
    void setDesignDataSets(const QList<DesignDataSet> &dataSets);
    void setFunctions(const ReportFunctions &functions) { m_functions = functions; }

    // Writes the template when it changed; a failure is shown to the user.
    bool save();
    // Whether the file was written during this session.
    bool wasSaved() const { return m_saved; }

    void copySelection();
    void cutSelection();
    void pasteObjects();
    void deleteSelection();
    int addBand(BandKind kind);
    void removeCurrentBand();
    void editPageSettings();
    void editMemo(ObjectRef ref);
    void loadPicture(ObjectRef ref);

    ReportDesignDocument *document() { return &m_doc; }
    ReportDesignCanvas *canvas() const { return m_canvas; }
    ReportDesignProperties *inspector() const { return m_inspector; }
    QToolBar *toolBar() const { return m_toolBar; }
    // The toolbar action with this object name ("save", "undo", "memo", ...).
    QAction *action(const QString &name) const;

    // Opens the designer on a template file modally; true when it wrote the file.
    // A file that does not load is reported with ShowPrompt.
    static bool design(const QString &path, const QList<const ReportDataSource *> &dataSets,
                       const ReportFunctions &functions, QWidget *parent = nullptr);

    static constexpr const char *ClipboardFormat = "application/x-shdgl-report-objects";

public slots:
    void reject() override;

private:
    QList<DesignDataSet> designDataSets() const;
    void updateTitle();
    void buildToolBar();

    ReportDesignDocument m_doc;
    ReportDesignCanvas *m_canvas;
    ReportDesignProperties *m_inspector;
    QScrollArea *m_scroll;
    QToolBar *m_toolBar;
    QComboBox *m_pages;
    QAction *m_pagesAction = nullptr;
    QLabel *m_status;
    QList<DesignDataSet> m_dataSets;
    ReportFunctions m_functions;
    QString m_error;
    bool m_saved = false;
    bool m_warnedLoss = false;
};

}  // namespace report
