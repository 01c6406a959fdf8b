#pragma once
// The template being designed: the loaded report, the page shown, and every
// change made through an undo stack. Each change stores the report before and
// after it, so undo and redo restore exactly what was there. Saving writes the
// file only when the template differs from what was loaded or last saved, so an
// unchanged template keeps its bytes (the print window compares digests).
#include "ReportTemplate.h"

#include <QObject>
#include <QSet>
#include <QUndoStack>
#include <functional>

namespace report {

struct ObjectRef {
    int band = -1;
    int object = -1;
    bool isValid() const { return band >= 0 && object >= 0; }
    friend bool operator==(const ObjectRef &a, const ObjectRef &b) { return a.band == b.band && a.object == b.object; }
};

class ReportDesignDocument : public QObject {
    Q_OBJECT
public:
    // Space the designer leaves above each band for its caption; bands follow
    // one another with this gap, the first one starting at FirstBandTop.
    static constexpr double BandGap = 22.67718;
    static constexpr double FirstBandTop = 18.89765;

    explicit ReportDesignDocument(QObject *parent = nullptr);

    bool load(const QString &path, QString *error);
    QString filePath() const { return m_path; }
    QStringList loadNotes() const { return m_notes; }

    const ReportTemplate &report() const { return m_report; }
    int pageIndex() const { return m_page; }
    void setPageIndex(int index);
    const ReportPage &page() const { return m_report.pages[m_page]; }
    const ReportBand &band(int index) const { return page().bands[index]; }
    const ReportObject &object(ObjectRef ref) const { return page().bands[ref.band].objects[ref.object]; }
    bool isValid(ObjectRef ref) const;
    // Band indexes in the order they are shown and laid out (by top).
    QList<int> bandOrder() const;

    QUndoStack *undoStack() { return &m_undo; }
    // The template differs from the file as loaded or last saved.
    bool isModified() const;
    // Writes the file when modified; `written` tells whether it did.
    bool save(QString *error, bool *written = nullptr);

    // One undoable change of the current page. `change` returns false when it
    // changed nothing; then nothing is recorded. Changes with the same non-empty
    // merge key that follow one another become one undo step.
    bool changePage(const QString &text, const std::function<bool(ReportPage &)> &change,
                    const QString &mergeKey = {});

    bool changeObject(ObjectRef ref, const QString &text, const std::function<void(ReportObject &)> &change,
                      const QString &mergeKey = {});
    bool changeBand(int band, const QString &text, const std::function<void(ReportBand &)> &change,
                    const QString &mergeKey = {});
    bool moveObjects(const QList<ObjectRef> &refs, double dx, double dy);
    bool resizeObjects(const QList<ObjectRef> &refs, double dw, double dh);
    bool deleteObjects(const QList<ObjectRef> &refs);
    // Adds the objects to the band under fresh names; returns where they went.
    QList<ObjectRef> addObjects(int band, QList<ReportObject> objects, const QString &text);
    // Adds a band of this kind after `after` (or where its kind belongs when
    // `after` is -1); returns its index.
    int addBand(BandKind kind, int after = -1);
    bool removeBand(int band);
    bool resizeBand(int band, double height);
    bool setPageSettings(const ReportPage &settings);

    // Live editing while the mouse drags: changes go straight into the page and
    // become one undo step at endLive.
    void beginLive();
    ReportPage &livePage();
    void liveChanged();
    void endLive(const QString &text);
    bool isLive() const { return m_live; }

    // A name no object (or band) of the report has yet: prefix + number.
    QString uniqueName(const QString &prefix) const;
    // Stacks the bands of a page one under another in their order.
    static void arrangeBands(ReportPage &page);
    // Sets a band's height and moves the bands below it by the difference.
    static void setBandHeight(ReportPage &page, int band, double height);
    static QString bandCaption(BandKind kind);
    static QString objectPrefix(ObjectKind kind);

signals:
    void changed();

private:
    friend class SnapshotCommand;
    void restore(const ReportTemplate &report, int page);
    QSet<QString> allNames() const;  // lower case

    QString m_path;
    QStringList m_notes;
    ReportTemplate m_report;
    QByteArray m_savedForm;  // writeTemplate() of the loaded or last saved template
    int m_page = 0;
    QUndoStack m_undo;
    bool m_live = false;
    ReportTemplate m_liveBefore;
};

}  // namespace report
