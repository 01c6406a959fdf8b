// shdicon <folder>: writes the program's icon as <folder>/<n>x<n>/apps/shdgl.png at
// the sizes of the hicolor icon theme, drawn by the graphic menu's artwork.
#include "TuXinTuBiao.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: shdicon <hicolor folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) || !ChengXuTuBiao(size).save(folder + QStringLiteral("/shdgl.png"))) {
            std::fprintf(stderr, "shdicon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
