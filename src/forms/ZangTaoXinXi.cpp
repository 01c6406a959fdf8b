#include "ZangTaoXinXi.h"

#include "FormTexts.h"
#include "My_DlgBox.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmZangTaoXinXi::TFrmZangTaoXinXi(QWidget *parent)
    : QDialog(parent), Edtztm(new QLineEdit(this)), EdtZtwjj(new QLineEdit(this)), EdtBeiZu(new QLineEdit(this)),
      btnOk(new QPushButton(QStringLiteral("确定"), this)), btnCancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("账套信息"));
    Edtztm->setObjectName(QStringLiteral("Edtztm"));
    EdtZtwjj->setObjectName(QStringLiteral("EdtZtwjj"));
    EdtBeiZu->setObjectName(QStringLiteral("EdtBeiZu"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *title = new QLabel(QStringLiteral("账套信息"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);

    auto *form = new QFormLayout;
    auto addRow = [&](const QString &caption, QLineEdit *edit) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        edit->setAccessibleName(caption);
        form->addRow(label, edit);
    };
    addRow(QStringLiteral("账套名"), Edtztm);
    addRow(QStringLiteral("账套文件夹名"), EdtZtwjj);
    auto *hint = new QLabel(QStringLiteral("文件夹名只能为数字和字母组合！"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    form->addRow(QString(), hint);
    addRow(QStringLiteral("账套备注"), EdtBeiZu);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TFrmZangTaoXinXi::onOk);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        HadSave = false;
        reject();
    });
}

bool TFrmZangTaoXinXi::ValidFolderName(const QString &folder)
{
    for (const QChar c : folder) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

void TFrmZangTaoXinXi::onOk()
{
    TrimFormTexts(this);
    if (Edtztm->text().isEmpty()) {
        ShowPrompt(QStringLiteral("账套名不能为空！"));
        return;
    }
    if (EdtZtwjj->text().isEmpty()) {
        ShowPrompt(QStringLiteral("账套文件夹不能为空！"));
        return;
    }
    EdtZtwjj->setText(EdtZtwjj->text().toLower());
    if (!ValidFolderName(EdtZtwjj->text())) {
        ShowPrompt(QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！"));
        return;
    }
    HadSave = true;
    accept();
}
