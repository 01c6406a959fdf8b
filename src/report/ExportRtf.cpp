// RTF export of prepared pages (ReportExport.h): texts placed in frames, pixels turned
// into twips.
#include "ReportExport.h"
#include "ReportTemplate.h"

#include <QSaveFile>
#include <cmath>

namespace report {

namespace {

// 1 pixel at 96 dpi = 15 twips
int tw(double px) { return int(std::lround(px * 15.0)); }

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

}  // namespace

bool exportRtf(const PreparedReport &report, const QString &path, QString *error)
{
    QByteArray r = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 Noto Sans CJK SC;}}\n";
    QList<QColor> colors;
    // Collects distinct colours in first-use order. Indices start at 1 because entry 0 of the
    // colour table is the empty default.
    auto colorIndex = [&](const QColor &c) {
        int i = int(colors.indexOf(c));
        if (i < 0) {
            colors << c;
            i = int(colors.size()) - 1;
        }
        return i + 1;
    };
    QByteArray body;
    // The paper size comes from the first page only, and every later page uses it too.
    if (!report.pages.isEmpty()) {
        const PreparedPage &first = report.pages.first();
        body += "\\paperw" + QByteArray::number(tw(first.size.width())) + "\\paperh" + QByteArray::number(tw(first.size.height()))
              + "\\margl0\\margr0\\margt0\\margb0\n";
    }
    for (int p = 0; p < report.pages.size(); ++p) {
        if (p > 0)
            body += "\\page\n";
        for (const PreparedItem &it : report.pages[p].items) {
            // Only texts are exported; lines, shapes and pictures are left out.
            if (it.kind != PreparedItem::Text)
                continue;
            // Each text becomes a frame positioned from the page's top-left corner; the minus
            // after \absh makes its height exact.
            body += "{\\pard\\pvpg\\phpg\\posx" + QByteArray::number(tw(it.rect.left())) + "\\posy"
                  + QByteArray::number(tw(it.rect.top())) + "\\absw" + QByteArray::number(tw(it.rect.width()))
                  + "\\absh-" + QByteArray::number(tw(it.rect.height()));
            if (it.frameLines & FrameLeft) body += "\\brdrl\\brdrs";
            if (it.frameLines & FrameRight) body += "\\brdrr\\brdrs";
            if (it.frameLines & FrameTop) body += "\\brdrt\\brdrs";
            if (it.frameLines & FrameBottom) body += "\\brdrb\\brdrs";
            body += it.align & Qt::AlignRight ? "\\qr" : it.align & Qt::AlignHCenter ? "\\qc" : "\\ql";
            // \fs counts half-points: pixels at 96 dpi times 0.75 give points, which are then
            // doubled; e.g. a 16 px font gives \fs24.
            body += "\\f0\\fs" + QByteArray::number(int(std::lround(it.font.pixelSize() * 0.75 * 2)));
            body += "\\cf" + QByteArray::number(colorIndex(it.color));
            if (it.font.bold()) body += "\\b";
            if (it.font.italic()) body += "\\i";
            body += ' ';
            body += rtfText(it.lines.join(QLatin1Char('\n')));
            body += "\\par}\n";
        }
    }
    // The colour table is written only after the body is built, because only then are all colours
    // known; its leading ; is the empty entry 0.
    r += "{\\colortbl;";
    for (const QColor &c : colors)
        r += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
           + QByteArray::number(c.blue()) + ';';
    r += "}\n" + body + "}\n";
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(r) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入 %1：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

}  // namespace report
