#pragma once
// The new-account-set form: name, folder name and remark. "确定" trims every edit,
// then checks name and folder; the folder name is put in lower case and may hold only
// a-z and 0-9. HadSave tells the opener that the form was confirmed.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFrmZangTaoXinXi : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZangTaoXinXi(QWidget *parent = nullptr);

    QLineEdit *Edtztm;
    QLineEdit *EdtZtwjj;
    QLineEdit *EdtBeiZu;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    bool HadSave = false;

    // The check of "确定" on a folder text already in lower case: only a-z and 0-9.
    static bool ValidFolderName(const QString &folder);

private:
    void onOk();
};
