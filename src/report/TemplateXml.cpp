#include "TemplateXml.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

const QHash<QString, BandKind> &bandElements()
{
    static const QHash<QString, BandKind> map = {
        {QStringLiteral("TfrxReportTitle"), BandKind::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), BandKind::PageHeader},
        {QStringLiteral("TfrxColumnHeader"), BandKind::ColumnHeader},
        {QStringLiteral("TfrxHeader"), BandKind::Header},
        {QStringLiteral("TfrxGroupHeader"), BandKind::GroupHeader},
        {QStringLiteral("TfrxMasterData"), BandKind::MasterData},
        {QStringLiteral("TfrxDetailData"), BandKind::DetailData},
        {QStringLiteral("TfrxSubdetailData"), BandKind::DetailData},
        {QStringLiteral("TfrxGroupFooter"), BandKind::GroupFooter},
        {QStringLiteral("TfrxFooter"), BandKind::Footer},
        {QStringLiteral("TfrxColumnFooter"), BandKind::ColumnFooter},
        {QStringLiteral("TfrxReportSummary"), BandKind::ReportSummary},
        {QStringLiteral("TfrxPageFooter"), BandKind::PageFooter},
        {QStringLiteral("TfrxChild"), BandKind::Child},
    };
    return map;
}

// Numbers may carry a decimal comma when the designer ran under such a locale.
double toNumber(QStringView text, double fallback = 0)
{
    QString t = text.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double v = t.toDouble(&ok);
    return ok ? v : fallback;
}

bool toBool(QStringView text, bool fallback)
{
    if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text == u"1")
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text == u"0")
        return false;
    return fallback;
}

// Colours are stored as 0x00BBGGRR integers; 0x1FFFFFFF is "none" and values
// with the high byte set are system colours.
QColor toColor(QStringView text, const QColor &fallback)
{
    static const QHash<QString, QColor> named = {
        {QStringLiteral("clblack"), Qt::black}, {QStringLiteral("clwhite"), Qt::white},
        {QStringLiteral("clred"), QColor(255, 0, 0)}, {QStringLiteral("clgreen"), QColor(0, 128, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)}, {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)}, {QStringLiteral("clnavy"), QColor(0, 0, 128)},
        {QStringLiteral("clmaroon"), QColor(128, 0, 0)}, {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clwindow"), Qt::white}, {QStringLiteral("clwindowtext"), Qt::black},
        {QStringLiteral("clbtnface"), QColor(240, 240, 240)}, {QStringLiteral("clnone"), QColor()},
    };
    const QString lower = text.trimmed().toString().toLower();
    if (lower.startsWith(QLatin1String("cl")))
        return named.value(lower, fallback);
    bool ok = false;
    qint64 v = lower.startsWith(QLatin1Char('$')) ? lower.mid(1).toLongLong(&ok, 16) : lower.toLongLong(&ok);
    if (!ok)
        return fallback;
    quint32 u = quint32(v);
    if (u == 0x1FFFFFFFu)
        return QColor();
    if (u & 0xFF000000u) {
        switch (u & 0xFFu) {
        case 5: return Qt::white;                  // window
        case 15: return QColor(240, 240, 240);    // button face
        default: return Qt::black;                // texts
        }
    }
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

QString fromColor(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("536870911");
    return QString::number(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

QString num(double v)
{
    QString s = QString::number(v, 'f', 5);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Older designers write the UTF-8 bytes of a memo as single-byte characters.
QString memoText(const QString &raw)
{
    bool high = false;
    for (QChar c : raw) {
        if (c.unicode() > 0xFF)
            return raw;
        if (c.unicode() >= 0x80)
            high = true;
    }
    QString text = raw;
    if (high) {
        QStringDecoder dec(QStringDecoder::Utf8);
        QString decoded = dec.decode(raw.toLatin1());
        if (!dec.hasError())
            text = decoded;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A stored picture is a hex dump of a picture stream: a class name, maybe a size,
// then the image bytes. We look for the PNG or JPEG signature.
QByteArray pictureFromPropData(const QString &hex)
{
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    int png = bytes.indexOf(QByteArray("\x89PNG", 4));
    if (png >= 0)
        return bytes.mid(png);
    int jpg = bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3));
    if (jpg >= 0)
        return bytes.mid(jpg);
    int bmp = bytes.indexOf(QByteArray("BM"));
    if (bmp >= 0) {
        QImage img;
        if (img.loadFromData(bytes.mid(bmp), "BMP")) {
            QByteArray out;
            QBuffer buf(&out);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            return out;
        }
    }
    return {};
}

QString propDataFromPicture(const QByteArray &picture)
{
    const QByteArray cls = picture.startsWith("\xFF\xD8") ? QByteArray("TJPEGImage") : QByteArray("TPngObject");
    QByteArray data;
    data.append(char(cls.size()));
    data.append(cls);
    data.append(picture);
    return QString::fromLatin1(data.toHex().toUpper());
}

class Reader {
public:
    explicit Reader(const QByteArray &xml) : x(xml) {}

    TemplateLoadResult run()
    {
        TemplateLoadResult r;
        if (!x.readNextStartElement()) {
            r.error = xmlError(QStringLiteral("文件不是 XML 报表模板"));
            return r;
        }
        if (x.name() != u"TfrxReport") {
            r.error = QStringLiteral("第 %1 行：根元素是 %2，不是报表模板").arg(x.lineNumber()).arg(x.name().toString());
            return r;
        }
        const auto a = x.attributes();
        if (a.hasAttribute(QLatin1String("ScriptLanguage")))
            r.report.scriptLanguage = a.value(QLatin1String("ScriptLanguage")).toString();
        r.report.scriptText = memoText(a.value(QLatin1String("ScriptText.Text")).toString());
        if (!isEmptyScript(r.report.scriptText))
            r.notes << QStringLiteral("第 %1 行：模板中的脚本不会执行").arg(x.lineNumber());
        while (x.readNextStartElement()) {
            const auto name = x.name();
            if (name == u"Datasets")
                readDatasets(r.report);
            else if (name == u"Variables")
                readVariables(r.report);
            else if (name == u"TfrxReportPage")
                r.report.pages << readPage(r.notes);
            else if (name == u"TfrxDataPage") {
                x.skipCurrentElement();
            } else {
                r.notes << QStringLiteral("第 %1 行：不支持的元素 %2，已忽略").arg(x.lineNumber()).arg(name.toString());
                x.skipCurrentElement();
            }
        }
        if (x.hasError()) {
            r.error = xmlError(QStringLiteral("XML 错误"));
            return r;
        }
        if (r.report.pages.isEmpty()) {
            r.error = QStringLiteral("模板中没有报表页");
            return r;
        }
        r.ok = true;
        return r;
    }

private:
    QXmlStreamReader x;
    QHash<QString, QString> componentNames;  // data set component name -> user name

    QString xmlError(const QString &what) const
    {
        return QStringLiteral("第 %1 行，第 %2 列：%3：%4")
            .arg(x.lineNumber()).arg(x.columnNumber()).arg(what, x.errorString());
    }

    static bool isEmptyScript(QString s)
    {
        s.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        return s.isEmpty() || s.compare(QLatin1String("beginend."), Qt::CaseInsensitive) == 0;
    }

    void readDatasets(ReportTemplate &rep)
    {
        while (x.readNextStartElement()) {
            const auto a = x.attributes();
            const QString user = a.value(QLatin1String("DataSetName")).toString();
            if (!user.isEmpty()) {
                rep.dataSets << user;
                if (a.hasAttribute(QLatin1String("DataSet")))
                    componentNames.insert(a.value(QLatin1String("DataSet")).toString(), user);
            }
            x.skipCurrentElement();
        }
    }

    void readVariables(ReportTemplate &rep)
    {
        while (x.readNextStartElement()) {
            const auto a = x.attributes();
            const QString name = a.value(QLatin1String("Name")).toString();
            // Names starting with a blank are categories in the designer's list.
            if (!name.isEmpty() && !name.startsWith(QLatin1Char(' ')))
                rep.variables << ReportVariable{name, a.value(QLatin1String("Value")).toString()};
            x.skipCurrentElement();
        }
    }

    ReportPage readPage(QStringList &notes)
    {
        ReportPage p;
        const auto a = x.attributes();
        p.name = a.value(QLatin1String("Name")).toString();
        p.paperWidth = toNumber(a.value(QLatin1String("PaperWidth")), 210);
        p.paperHeight = toNumber(a.value(QLatin1String("PaperHeight")), 297);
        p.leftMargin = toNumber(a.value(QLatin1String("LeftMargin")), 10);
        p.rightMargin = toNumber(a.value(QLatin1String("RightMargin")), 10);
        p.topMargin = toNumber(a.value(QLatin1String("TopMargin")), 10);
        p.bottomMargin = toNumber(a.value(QLatin1String("BottomMargin")), 10);
        p.landscape = a.value(QLatin1String("Orientation")) == u"poLandscape";
        p.titleBeforeHeader = toBool(a.value(QLatin1String("TitleBeforeHeader")), true);
        if (p.paperWidth <= 0 || p.paperHeight <= 0 || p.paperWidth > 5000 || p.paperHeight > 5000) {
            notes << QStringLiteral("第 %1 行：纸张大小无效，改用 A4").arg(x.lineNumber());
            p.paperWidth = 210;
            p.paperHeight = 297;
        }
        while (x.readNextStartElement()) {
            const QString name = x.name().toString();
            auto it = bandElements().find(name);
            if (it != bandElements().end()) {
                p.bands << readBand(*it, notes);
            } else {
                notes << QStringLiteral("第 %1 行：不支持的元素 %2（%3），已忽略")
                             .arg(x.lineNumber()).arg(name, x.attributes().value(QLatin1String("Name")).toString());
                x.skipCurrentElement();
            }
        }
        return p;
    }

    ReportBand readBand(BandKind kind, QStringList &notes)
    {
        ReportBand b;
        b.kind = kind;
        const auto a = x.attributes();
        b.name = a.value(QLatin1String("Name")).toString();
        b.top = toNumber(a.value(QLatin1String("Top")));
        b.height = qMax(0.0, toNumber(a.value(QLatin1String("Height"))));
        b.dataSet = a.value(QLatin1String("DataSetName")).toString();
        if (b.dataSet.isEmpty())
            b.dataSet = componentNames.value(a.value(QLatin1String("DataSet")).toString());
        // A band without data set prints RowCount times; a huge count in a damaged
        // file would only exhaust memory.
        b.rowCount = int(qBound(0.0, toNumber(a.value(QLatin1String("RowCount"))), 10000.0));
        b.printOnFirstPage = toBool(a.value(QLatin1String("PrintOnFirstPage")), true);
        b.printOnLastPage = toBool(a.value(QLatin1String("PrintOnLastPage")), true);
        b.stretched = toBool(a.value(QLatin1String("Stretched")), false);
        b.startNewPage = toBool(a.value(QLatin1String("StartNewPage")), false);
        b.reprintOnNewPage = toBool(a.value(QLatin1String("ReprintOnNewPage")), false);
        b.condition = a.value(QLatin1String("Condition")).toString();
        b.child = a.value(QLatin1String("Child")).toString();
        while (x.readNextStartElement()) {
            const QString name = x.name().toString();
            ReportObject o;
            bool known = true;
            if (name == u"TfrxMemoView" || name == u"TfrxSysMemoView")
                o.kind = ObjectKind::Memo;
            else if (name == u"TfrxLineView")
                o.kind = ObjectKind::Line;
            else if (name == u"TfrxShapeView")
                o.kind = ObjectKind::Shape;
            else if (name == u"TfrxPictureView")
                o.kind = ObjectKind::Picture;
            else
                known = false;
            if (!known) {
                notes << QStringLiteral("第 %1 行：不支持的对象 %2（%3），已忽略")
                             .arg(x.lineNumber()).arg(name, x.attributes().value(QLatin1String("Name")).toString());
                x.skipCurrentElement();
                continue;
            }
            readObject(o, notes);
            b.objects << o;
        }
        return b;
    }

    void readObject(ReportObject &o, QStringList &notes)
    {
        const auto a = x.attributes();
        o.name = a.value(QLatin1String("Name")).toString();
        o.left = toNumber(a.value(QLatin1String("Left")));
        o.top = toNumber(a.value(QLatin1String("Top")));
        o.width = toNumber(a.value(QLatin1String("Width")));
        o.height = toNumber(a.value(QLatin1String("Height")));
        if (o.kind != ObjectKind::Line) {
            o.width = qMax(0.0, o.width);
            o.height = qMax(0.0, o.height);
        }
        for (const char *k : {"Memo.UTF8W", "Memo.UTF8", "Memo.Text", "Text"}) {
            const QLatin1String key(k);
            if (a.hasAttribute(key)) {
                o.text = memoText(a.value(key).toString());
                break;
            }
        }
        if (a.hasAttribute(QLatin1String("Font.Name")))
            o.fontName = a.value(QLatin1String("Font.Name")).toString();
        if (a.hasAttribute(QLatin1String("Font.Height"))) {
            double h = std::abs(toNumber(a.value(QLatin1String("Font.Height")), -12));
            o.fontSize = h * 72.0 / 96.0;
        } else if (a.hasAttribute(QLatin1String("Font.Size"))) {
            o.fontSize = toNumber(a.value(QLatin1String("Font.Size")), 9);
        }
        if (o.fontSize <= 0 || o.fontSize > 500)
            o.fontSize = 9;
        const int style = int(toNumber(a.value(QLatin1String("Font.Style"))));
        o.bold = style & 1;
        o.italic = style & 2;
        o.underline = style & 4;
        o.strikeOut = style & 8;
        o.fontColor = toColor(a.value(QLatin1String("Font.Color")), Qt::black);
        if (!o.fontColor.isValid())
            o.fontColor = Qt::black;
        const auto h = a.value(QLatin1String("HAlign"));
        o.hAlign = h == u"haRight" ? Qt::AlignRight : h == u"haCenter" ? Qt::AlignHCenter
                 : h == u"haBlock" ? Qt::AlignJustify : Qt::AlignLeft;
        const auto v = a.value(QLatin1String("VAlign"));
        o.vAlign = v == u"vaBottom" ? Qt::AlignBottom : v == u"vaCenter" ? Qt::AlignVCenter : Qt::AlignTop;
        o.wordWrap = toBool(a.value(QLatin1String("WordWrap")), true);
        const auto s = a.value(QLatin1String("StretchMode"));
        o.stretch = s == u"smActualHeight" ? StretchMode::ActualHeight
                  : s == u"smMaxHeight" ? StretchMode::MaxHeight : StretchMode::None;
        const auto k = a.value(QLatin1String("DisplayFormat.Kind"));
        o.displayKind = k == u"fkNumeric" ? DisplayKind::Numeric : k == u"fkDateTime" ? DisplayKind::DateTime
                      : k == u"fkBoolean" ? DisplayKind::Boolean : DisplayKind::Text;
        o.displayFormat = a.value(QLatin1String("DisplayFormat.FormatStr")).toString();
        o.hideZeros = toBool(a.value(QLatin1String("HideZeros")), false);
        o.allowExpressions = toBool(a.value(QLatin1String("AllowExpressions")), true);
        o.frameLines = int(toNumber(a.value(QLatin1String("Frame.Typ")))) & FrameAll;
        o.frameWidth = toNumber(a.value(QLatin1String("Frame.Width")), 1);
        if (o.frameWidth <= 0 || o.frameWidth > 100)
            o.frameWidth = 1;
        o.frameColor = toColor(a.value(QLatin1String("Frame.Color")), Qt::black);
        o.fill = toColor(a.value(QLatin1String("Color")), QColor());
        o.diagonal = toBool(a.value(QLatin1String("Diagonal")), false);
        const auto sh = a.value(QLatin1String("Shape"));
        o.shape = sh == u"skRoundRectangle" ? ShapeKind::RoundRectangle : sh == u"skEllipse" ? ShapeKind::Ellipse
                : sh == u"skTriangle" ? ShapeKind::Triangle : sh == u"skDiamond" ? ShapeKind::Diamond
                : ShapeKind::Rectangle;
        o.keepAspect = toBool(a.value(QLatin1String("KeepAspectRatio")), true);
        if (o.kind == ObjectKind::Picture && a.hasAttribute(QLatin1String("Picture.PropData"))) {
            o.picture = pictureFromPropData(a.value(QLatin1String("Picture.PropData")).toString());
            if (o.picture.isEmpty())
                notes << QStringLiteral("第 %1 行：图片 %2 的格式不支持，已忽略").arg(x.lineNumber()).arg(o.name);
        }
        // Nested elements (formats, highlights) are not used.
        x.skipCurrentElement();
    }
};

QString objectElement(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("TfrxMemoView");
    case ObjectKind::Line: return QStringLiteral("TfrxLineView");
    case ObjectKind::Shape: return QStringLiteral("TfrxShapeView");
    case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
    }
    return {};
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(objectElement(o.kind));
    w.writeAttribute(QStringLiteral("Name"), o.name);
    w.writeAttribute(QStringLiteral("Left"), num(o.left));
    w.writeAttribute(QStringLiteral("Top"), num(o.top));
    w.writeAttribute(QStringLiteral("Width"), num(o.width));
    w.writeAttribute(QStringLiteral("Height"), num(o.height));
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("Color"), fromColor(o.fill));
    if (o.frameLines)
        w.writeAttribute(QStringLiteral("Frame.Typ"), QString::number(o.frameLines));
    w.writeAttribute(QStringLiteral("Frame.Width"), num(o.frameWidth));
    w.writeAttribute(QStringLiteral("Frame.Color"), fromColor(o.frameColor));
    switch (o.kind) {
    case ObjectKind::Memo: {
        w.writeAttribute(QStringLiteral("Font.Name"), o.fontName);
        w.writeAttribute(QStringLiteral("Font.Height"), num(-o.fontSize * 96.0 / 72.0));
        w.writeAttribute(QStringLiteral("Font.Style"),
                         QString::number(int(o.bold) | int(o.italic) << 1 | int(o.underline) << 2 | int(o.strikeOut) << 3));
        w.writeAttribute(QStringLiteral("Font.Color"), fromColor(o.fontColor));
        w.writeAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
        w.writeAttribute(QStringLiteral("HAlign"), o.hAlign == Qt::AlignRight ? QStringLiteral("haRight")
                         : o.hAlign == Qt::AlignHCenter ? QStringLiteral("haCenter")
                         : o.hAlign == Qt::AlignJustify ? QStringLiteral("haBlock") : QStringLiteral("haLeft"));
        w.writeAttribute(QStringLiteral("VAlign"), o.vAlign == Qt::AlignBottom ? QStringLiteral("vaBottom")
                         : o.vAlign == Qt::AlignVCenter ? QStringLiteral("vaCenter") : QStringLiteral("vaTop"));
        if (!o.wordWrap)
            w.writeAttribute(QStringLiteral("WordWrap"), QStringLiteral("False"));
        if (o.stretch != StretchMode::None)
            w.writeAttribute(QStringLiteral("StretchMode"), o.stretch == StretchMode::MaxHeight
                             ? QStringLiteral("smMaxHeight") : QStringLiteral("smActualHeight"));
        if (o.displayKind != DisplayKind::Text) {
            w.writeAttribute(QStringLiteral("DisplayFormat.Kind"), o.displayKind == DisplayKind::Numeric ? QStringLiteral("fkNumeric")
                             : o.displayKind == DisplayKind::DateTime ? QStringLiteral("fkDateTime") : QStringLiteral("fkBoolean"));
            w.writeAttribute(QStringLiteral("DisplayFormat.FormatStr"), o.displayFormat);
        }
        if (o.hideZeros)
            w.writeAttribute(QStringLiteral("HideZeros"), QStringLiteral("True"));
        if (!o.allowExpressions)
            w.writeAttribute(QStringLiteral("AllowExpressions"), QStringLiteral("False"));
        QString text = o.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        w.writeAttribute(QStringLiteral("Text"), text);
        break;
    }
    case ObjectKind::Line:
        if (o.diagonal)
            w.writeAttribute(QStringLiteral("Diagonal"), QStringLiteral("True"));
        break;
    case ObjectKind::Shape: {
        static const char *names[] = {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond"};
        w.writeAttribute(QStringLiteral("Shape"), QString::fromLatin1(names[int(o.shape)]));
        break;
    }
    case ObjectKind::Picture:
        w.writeAttribute(QStringLiteral("KeepAspectRatio"), o.keepAspect ? QStringLiteral("True") : QStringLiteral("False"));
        if (!o.picture.isEmpty())
            w.writeAttribute(QStringLiteral("Picture.PropData"), propDataFromPicture(o.picture));
        break;
    }
    w.writeEndElement();
}

}  // namespace

QString bandKindElement(BandKind kind)
{
    for (auto it = bandElements().begin(); it != bandElements().end(); ++it)
        if (it.value() == kind && it.key() != QLatin1String("TfrxSubdetailData"))
            return it.key();
    return {};
}

TemplateLoadResult readTemplate(const QByteArray &xml)
{
    return Reader(xml).run();
}

TemplateLoadResult readTemplateFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        TemplateLoadResult r;
        r.error = QStringLiteral("无法打开模板文件 %1：%2").arg(path, f.errorString());
        return r;
    }
    return readTemplate(f.readAll());
}

QByteArray writeTemplate(const ReportTemplate &rep)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("TfrxReport"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("4.0"));
    w.writeAttribute(QStringLiteral("ScriptLanguage"), rep.scriptLanguage);
    QString script = rep.scriptText.isEmpty() ? QStringLiteral("begin\n\nend.") : rep.scriptText;
    script.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    w.writeAttribute(QStringLiteral("ScriptText.Text"), script);
    w.writeStartElement(QStringLiteral("Datasets"));
    for (const QString &ds : rep.dataSets) {
        w.writeStartElement(QStringLiteral("item"));
        w.writeAttribute(QStringLiteral("DataSetName"), ds);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Variables"));
    for (const ReportVariable &v : rep.variables) {
        w.writeStartElement(QStringLiteral("item"));
        w.writeAttribute(QStringLiteral("Name"), v.name);
        w.writeAttribute(QStringLiteral("Value"), v.expression);
        w.writeEndElement();
    }
    w.writeEndElement();
    for (const ReportPage &p : rep.pages) {
        w.writeStartElement(QStringLiteral("TfrxReportPage"));
        w.writeAttribute(QStringLiteral("Name"), p.name);
        w.writeAttribute(QStringLiteral("PaperWidth"), num(p.paperWidth));
        w.writeAttribute(QStringLiteral("PaperHeight"), num(p.paperHeight));
        w.writeAttribute(QStringLiteral("LeftMargin"), num(p.leftMargin));
        w.writeAttribute(QStringLiteral("RightMargin"), num(p.rightMargin));
        w.writeAttribute(QStringLiteral("TopMargin"), num(p.topMargin));
        w.writeAttribute(QStringLiteral("BottomMargin"), num(p.bottomMargin));
        if (p.landscape)
            w.writeAttribute(QStringLiteral("Orientation"), QStringLiteral("poLandscape"));
        if (!p.titleBeforeHeader)
            w.writeAttribute(QStringLiteral("TitleBeforeHeader"), QStringLiteral("False"));
        for (const ReportBand &b : p.bands) {
            w.writeStartElement(bandKindElement(b.kind));
            w.writeAttribute(QStringLiteral("Name"), b.name);
            w.writeAttribute(QStringLiteral("Top"), num(b.top));
            w.writeAttribute(QStringLiteral("Height"), num(b.height));
            w.writeAttribute(QStringLiteral("Width"), num(p.printableWidth()));
            if (!b.dataSet.isEmpty())
                w.writeAttribute(QStringLiteral("DataSetName"), b.dataSet);
            if (b.rowCount)
                w.writeAttribute(QStringLiteral("RowCount"), QString::number(b.rowCount));
            if (!b.printOnFirstPage)
                w.writeAttribute(QStringLiteral("PrintOnFirstPage"), QStringLiteral("False"));
            if (!b.printOnLastPage)
                w.writeAttribute(QStringLiteral("PrintOnLastPage"), QStringLiteral("False"));
            if (b.stretched)
                w.writeAttribute(QStringLiteral("Stretched"), QStringLiteral("True"));
            if (b.startNewPage)
                w.writeAttribute(QStringLiteral("StartNewPage"), QStringLiteral("True"));
            if (b.reprintOnNewPage)
                w.writeAttribute(QStringLiteral("ReprintOnNewPage"), QStringLiteral("True"));
            if (!b.condition.isEmpty())
                w.writeAttribute(QStringLiteral("Condition"), b.condition);
            if (!b.child.isEmpty())
                w.writeAttribute(QStringLiteral("Child"), b.child);
            for (const ReportObject &o : b.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool writeTemplateFile(const ReportTemplate &rep, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(writeTemplate(rep)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace report
