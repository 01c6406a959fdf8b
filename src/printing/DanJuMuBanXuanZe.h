#pragma once
// The template chooser every print starts with: the templates of one type, the
// printer, print / preview / cancel, and managing the type's templates (import,
// rename, delete). It remembers per type the template last used and, for all
// types, the printer, in the account set's settings file.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

enum TMuBanXuanZeJieGuo { MbXzDy, MbXzYl, MbXzQx };

class TfrmDanJuMuBanXuanZe : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDanJuMuBanXuanZe(QWidget *parent = nullptr);

    QString MuBanLeiXin;                        // in: the type to list
    TMuBanXuanZeJieGuo XuanZeJieGuo = MbXzQx;   // out
    QString MuBanMin;                           // out: the chosen name
    QString MubanFileName;                      // out: the extracted file

    static constexpr const char *FormName = "frmDanJuMuBanXuanZe";

    // The opening steps (run by a timer right after the dialog is shown so that it
    // is painted first): list, last template, printers.
    void LoadList();
    bool listLoaded() const { return m_loaded; }

    QListWidget *templateList() const { return m_list; }
    QComboBox *printerList() const { return m_printers; }

    void onPrint() { choose(MbXzDy); }
    void onPreview() { choose(MbXzYl); }
    void onCancel();
    void onRename();
    void onDelete();
    void onImport();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(TMuBanXuanZeJieGuo how);
    bool needSelection() const;
    // The networked edition runs a rename or delete on the server first.
    bool onServerFirst(const QString &sql, const QString &failure);
    QStringList names() const;
    QString lastTempKey() const { return MuBanLeiXin + QStringLiteral("LastTemp"); }

    QComboBox *m_printers;
    QListWidget *m_list;
    QLabel *m_loading;
    bool m_loaded = false;
    bool m_started = false;
};

// Runs the chooser for a type through the dialog seam and hands back its result.
struct MuBanXuanZe {
    TMuBanXuanZeJieGuo result = MbXzQx;
    QString name;
    QString file;
};
MuBanXuanZe XuanZeMuBan(const QString &mblx, QWidget *parent = nullptr);
