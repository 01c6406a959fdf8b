/*
 * Reads and writes report templates in the XML form rooted at TfrxReport, with TfrxReportPage
 * pages, band elements and object views. Loading runs decodeTemplateBytes, rewrites an XML 1.1
 * declaration to 1.0, and hands the text to Reader. Reader walks the elements in one pass into a
 * ReportTemplate, using helpers that clamp or fall back instead of failing, and records what it
 * ignores as line-numbered notes. Saving walks the same model with a QXmlStreamWriter and passes
 * every attribute through xmlSafe. Many optional attributes are written only when they differ from
 * what the reader assumes when they are missing.
 */
#include "TemplateXml.h"
#include "TemplateColors.h"
#include "TemplateEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace report {

namespace {

// Element name to band kind. Both TfrxDetailData and TfrxSubdetailData map to DetailData, and
// bandKindElement skips the second one when writing.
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
// What is not a finite number gives the fallback.
double toNumber(QStringView text, double fallback = 0)
{
    QString t = text.trimmed().toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double v = t.toDouble(&ok);
    // Text such as "inf" or "nan" parses but is not finite, so it also gives the fallback.
    return ok && std::isfinite(v) ? v : fallback;
}

// Positions and sizes in pixels: far beyond any paper is as good as there.
double toPixels(QStringView text)
{
    // Missing or non-numeric text gives 0 before the bound applies.
    return qBound(-100000.0, toNumber(text), 100000.0);
}

// A set stored as its number ("15") or as its member names ("ftLeft, ftTop");
// numbers beyond the set's bits are cut to them.
int toFlags(QStringView text, const QHash<QString, int> &names, int all)
{
    // The fallback -1 marks text that is not a number, so the name branch runs. A negative number
    // such as "-5" also lands there; it matches no name and gives 0.
    const double v = toNumber(text, -1);
    if (v >= 0)
        return v < 65536 ? int(v) & all : all & 0xFFFF;
    int flags = 0;
    QString t = text.toString();
    // The brackets are removed, so "[ftLeft, ftTop]" splits into two names giving 1 | 4 = 5.
    // Unknown names add nothing.
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString &name : t.split(QLatin1Char(','), Qt::SkipEmptyParts))
        flags |= names.value(name.trimmed().toLower(), 0);
    return flags & all;
}

int fontStyle(QStringView text)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("fsbold"), 1}, {QStringLiteral("fsitalic"), 2},
        {QStringLiteral("fsunderline"), 4}, {QStringLiteral("fsstrikeout"), 8}};
    // readObject reads bits 1, 2, 4 and 8 as bold, italic, underline and strike-out; writeObject
    // packs the same bits.
    return toFlags(text, names, 15);
}

int frameLines(QStringView text)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("ftleft"), FrameLeft}, {QStringLiteral("ftright"), FrameRight},
        {QStringLiteral("fttop"), FrameTop}, {QStringLiteral("ftbottom"), FrameBottom}};
    return toFlags(text, names, FrameAll);
}

bool toBool(QStringView text, bool fallback)
{
    // Only True or False in any case, or 1 or 0, count. Empty, missing or other text gives the
    // fallback, which is how the defaults apply.
    if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text == u"1")
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text == u"0")
        return false;
    return fallback;
}

QString num(double v)
{
    // Fixed 5 decimals, then trailing zeros and the point are trimmed. "12.50000" becomes "12.5"
    // and "3.00000" becomes "3". A tiny negative such as -0.000001 rounds to "-0", which is
    // written as "0".
    QString s = QString::number(v, 'f', 5);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Line breaks of a stored text ("\r\n" written as "&#13;&#10;") become '\n'.
QString textLines(QString text)
{
    // "\r\n" is replaced first so that it becomes one line break, not two. Any lone '\r' left then
    // also ends a line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Memo.UTF8 holds the memo's UTF-8 bytes; older designers write each byte as a
// character of its own ("&#230;&#156;&#136;"), which is decoded here.
QString utf8MemoText(const QString &raw)
{
    bool high = false;
    for (QChar c : raw) {
        // A character above U+00FF means the attribute already holds real text rather than one
        // character per byte, so it is used as it is.
        if (c.unicode() > 0xFF)
            return textLines(raw);
        if (c.unicode() >= 0x80)
            high = true;
    }
    if (high) {
        QStringDecoder dec(QStringDecoder::Utf8);
        // toLatin1 loses nothing here because every character is at most U+00FF. If the strict
        // UTF-8 decode fails, the raw text is kept, just as it is for plain ASCII.
        QString decoded = dec.decode(raw.toLatin1());
        if (!dec.hasError())
            return textLines(decoded);
    }
    return textLines(raw);
}

// A stored picture is a hex dump of a picture stream: a class name, maybe a size,
// then the image bytes. We look for the PNG or JPEG signature.
QByteArray pictureFromPropData(const QString &hex)
{
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // The signature search skips the class name and size prefix without parsing them. The first
    // match wins, in the order PNG, JPEG, BMP.
    int png = bytes.indexOf(QByteArray("\x89PNG", 4));
    if (png >= 0)
        return bytes.mid(png);
    int jpg = bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3));
    if (jpg >= 0)
        return bytes.mid(jpg);
    int bmp = bytes.indexOf(QByteArray("BM"));
    // BMP bytes are re-encoded as PNG, since ReportObject.picture holds only PNG or JPEG. If the
    // BMP does not load, the result is empty and readObject adds a note.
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
    // The class name is chosen by the JPEG start bytes; anything else is labelled as PNG. The
    // stream is one length byte, the name, then the image, which pictureFromPropData finds again
    // by its signature.
    const QByteArray cls = picture.startsWith("\xFF\xD8") ? QByteArray("TJPEGImage") : QByteArray("TPngObject");
    QByteArray data;
    data.append(char(cls.size()));
    data.append(cls);
    data.append(picture);
    return QString::fromLatin1(data.toHex().toUpper());
}

// XML 1.1 differs from 1.0 in characters templates do not use (control
// characters written as references, NEL line ends); the stream reader knows
// only 1.0, so the declaration's version is read as 1.0.
void acceptXml11(QString &text)
{
    // Anchored at the start of the text, so only a declaration that opens the document changes,
    // and only its version number.
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml\\s+version\\s*=\\s*[\"'](1\\.1)[\"']"));
    const QRegularExpressionMatch m = declaration.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("1.0"));
}

// Use it once: run consumes the stream, and the fields carry state across the whole pass. Data set
// names and the script note therefore depend on what was read earlier.
class Reader {
public:
    // The text is read as it is: its XML declaration no longer decides the encoding.
    explicit Reader(const QString &text) { x.addData(text); }

    TemplateLoadResult run()
    {
        TemplateLoadResult r;
        // Empty or non-XML text, with no start element at all, ends here.
        if (!x.readNextStartElement()) {
            r.error = xmlError(QStringLiteral("文件不是 XML 报表模板"));
            return r;
        }
        // Any other root element is refused. Its name and line go into the error.
        if (x.name() != u"TfrxReport") {
            r.error = QStringLiteral("第 %1 行：根元素是 %2，不是报表模板").arg(x.lineNumber()).arg(x.name().toString());
            return r;
        }
        const auto a = x.attributes();
        if (a.hasAttribute(QLatin1String("ScriptLanguage")))
            r.report.scriptLanguage = a.value(QLatin1String("ScriptLanguage")).toString();
        r.report.scriptText = textLines(a.value(QLatin1String("ScriptText.Text")).toString());
        // The skeleton script that writeTemplate produces for an empty script does not count as a
        // script.
        if (!isEmptyScript(r.report.scriptText))
            scriptLine = x.lineNumber();
        while (x.readNextStartElement()) {
            const auto name = x.name();
            if (name == u"Datasets")
                readDatasets(r.report);
            else if (name == u"Variables")
                readVariables(r.report);
            else if (name == u"TfrxReportPage")
                r.report.pages << readPage(r.notes);
            else if (name == u"TfrxDataPage") {
                // Data pages are skipped without a note.
                x.skipCurrentElement();
            } else {
                r.notes << QStringLiteral("第 %1 行：不支持的元素 %2，已忽略").arg(x.lineNumber()).arg(name.toString());
                x.skipCurrentElement();
            }
        }
        // An XML error stops the readNextStartElement loops early. It is reported here even when
        // some pages were already read.
        if (x.hasError()) {
            r.error = xmlError(QStringLiteral("XML 错误"));
            return r;
        }
        if (r.report.pages.isEmpty()) {
            r.error = QStringLiteral("模板中没有报表页");
            return r;
        }
        // One note for all scripts: what they would set keeps its design-time text.
        if (scriptLine > 0)
            r.notes.prepend(QStringLiteral("第 %1 行：模板中的脚本不会执行（%2），脚本设置的内容按设计时的样子打印")
                                .arg(scriptLine)
                                .arg(eventCount ? QStringLiteral("%1 个事件").arg(eventCount) : QStringLiteral("ScriptText")));
        r.ok = true;
        return r;
    }

private:
    QXmlStreamReader x;
    // Filled by readDatasets. Bands and memos read before the Datasets element find no entries
    // here.
    QHash<QString, QString> componentNames;  // data set component name -> user name
    // Set only once, by a non-empty ScriptText or by the first event handler, whichever is read
    // first.
    qint64 scriptLine = 0;  // where a script or the first event handler is
    int eventCount = 0;

    // Event handlers ("OnBeforePrint" and the like) named by the element.
    ScriptEvents readEvents(const QXmlStreamAttributes &a)
    {
        ScriptEvents events;
        for (const QXmlStreamAttribute &at : a) {
            const QStringView name = at.name();
            // Only unprefixed attributes named "On" plus an upper-case letter count.
            // "OnBeforePrint" counts, while "Only" and a bare "On" do not; empty handlers are
            // dropped.
            if (at.prefix().isEmpty() && name.size() > 2 && name.startsWith(u"On") && name.at(2).isUpper()
                && !at.value().isEmpty()) {
                events << qMakePair(name.toString(), at.value().toString());
                if (!scriptLine)
                    scriptLine = x.lineNumber();
                ++eventCount;
            }
        }
        return events;
    }

    QString userNameOf(const QXmlStreamAttributes &a)
    {
        const QString user = a.value(QLatin1String("DataSetName")).toString();
        // DataSetName, the user name, wins. Otherwise the DataSet component name is looked up in
        // componentNames, which gives empty when it is unknown.
        return user.isEmpty() ? componentNames.value(a.value(QLatin1String("DataSet")).toString()) : user;
    }

    QString xmlError(const QString &what) const
    {
        return QStringLiteral("第 %1 行，第 %2 列：%3：%4")
            .arg(x.lineNumber()).arg(x.columnNumber()).arg(what, x.errorString());
    }

    static bool isEmptyScript(QString s)
    {
        // The default "begin\n\nend." shrinks to "beginend." and so counts as empty.
        s.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        return s.isEmpty() || s.compare(QLatin1String("beginend."), Qt::CaseInsensitive) == 0;
    }

    void readDatasets(ReportTemplate &rep)
    {
        while (x.readNextStartElement()) {
            const auto a = x.attributes();
            const QString user = a.value(QLatin1String("DataSetName")).toString();
            // Items without a user name are skipped even when they name a component.
            if (!user.isEmpty()) {
                rep.dataSets << user;
                if (a.hasAttribute(QLatin1String("DataSet")))
                    componentNames.insert(a.value(QLatin1String("DataSet")).toString(), user);
            }
            // The item's children are not read; skipping keeps the loop at the next sibling.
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
            // Each item is consumed whether it was kept or not.
            x.skipCurrentElement();
        }
    }

    // Reads the page attributes and then its bands. The reader must stand on a TfrxReportPage
    // start element.
    ReportPage readPage(QStringList &notes)
    {
        ReportPage p;
        const auto a = x.attributes();
        p.name = a.value(QLatin1String("Name")).toString();
        p.paperWidth = toNumber(a.value(QLatin1String("PaperWidth")), 210);
        p.paperHeight = toNumber(a.value(QLatin1String("PaperHeight")), 297);
        // Missing margins default to 10 mm; any value is bounded to 0..1000 mm.
        auto margin = [&](const char *name) { return qBound(0.0, toNumber(a.value(QLatin1String(name)), 10), 1000.0); };
        p.leftMargin = margin("LeftMargin");
        p.rightMargin = margin("RightMargin");
        p.topMargin = margin("TopMargin");
        p.bottomMargin = margin("BottomMargin");
        // Any other orientation value, or none, gives portrait.
        p.landscape = a.value(QLatin1String("Orientation")) == u"poLandscape";
        p.titleBeforeHeader = toBool(a.value(QLatin1String("TitleBeforeHeader")), true);
        p.events = readEvents(a);
        // A width or height that is zero, negative or over 5000 mm falls back to A4 with a note.
        // The margins are kept as read.
        if (p.paperWidth <= 0 || p.paperHeight <= 0 || p.paperWidth > 5000 || p.paperHeight > 5000) {
            notes << QStringLiteral("第 %1 行：纸张大小无效，改用 A4").arg(x.lineNumber());
            p.paperWidth = 210;
            p.paperHeight = 297;
        }
        while (x.readNextStartElement()) {
            const QString name = x.name().toString();
            // Only band elements are read from a page. Anything else is skipped with a note giving
            // its element and Name.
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

    // Reads the band attributes and then its objects. kind comes from the element name already
    // looked up by readPage.
    ReportBand readBand(BandKind kind, QStringList &notes)
    {
        ReportBand b;
        b.kind = kind;
        const auto a = x.attributes();
        b.name = a.value(QLatin1String("Name")).toString();
        // The top may be negative; the height is floored at 0.
        b.top = toPixels(a.value(QLatin1String("Top")));
        b.height = qMax(0.0, toPixels(a.value(QLatin1String("Height"))));
        b.dataSet = userNameOf(a);
        // A band without data set prints RowCount times; a huge count in a damaged
        // file would only exhaust memory.
        b.rowCount = int(qBound(0.0, toNumber(a.value(QLatin1String("RowCount"))), 10000.0));
        b.printOnFirstPage = toBool(a.value(QLatin1String("PrintOnFirstPage")), true);
        b.printOnLastPage = toBool(a.value(QLatin1String("PrintOnLastPage")), true);
        b.stretched = toBool(a.value(QLatin1String("Stretched")), false);
        b.startNewPage = toBool(a.value(QLatin1String("StartNewPage")), false);
        b.reprintOnNewPage = toBool(a.value(QLatin1String("ReprintOnNewPage")), false);
        b.keepTogether = toBool(a.value(QLatin1String("KeepTogether")), false);
        b.visible = toBool(a.value(QLatin1String("Visible")), true);
        b.events = readEvents(a);
        b.condition = a.value(QLatin1String("Condition")).toString();
        b.child = a.value(QLatin1String("Child")).toString();
        while (x.readNextStartElement()) {
            const QString name = x.name().toString();
            ReportObject o;
            bool known = true;
            // TfrxSysMemoView is read as an ordinary memo.
            if (name == u"TfrxMemoView" || name == u"TfrxSysMemoView")
                o.kind = ObjectKind::Memo;
            else if (name == u"TfrxLineView")
                o.kind = ObjectKind::Line;
            else if (name == u"TfrxShapeView")
                o.kind = ObjectKind::Shape;
            else if (name == u"TfrxPictureView")
                o.kind = ObjectKind::Picture;
            else if (name == u"TfrxSubreport")
                o.kind = ObjectKind::Subreport;
            else
                known = false;
            if (!known) {
                notes << QStringLiteral("第 %1 行：不支持的对象 %2（%3），已忽略")
                             .arg(x.lineNumber()).arg(name, x.attributes().value(QLatin1String("Name")).toString());
                x.skipCurrentElement();
                continue;
            }
            // readObject consumes the object's whole element, children included, before the loop
            // asks for the next one.
            readObject(o, notes);
            b.objects << o;
        }
        return b;
    }

    // Every attribute is read whatever the kind, with defaults for the missing ones. The element
    // is skipped at the end.
    void readObject(ReportObject &o, QStringList &notes)
    {
        const auto a = x.attributes();
        o.name = a.value(QLatin1String("Name")).toString();
        o.left = toPixels(a.value(QLatin1String("Left")));
        o.top = toPixels(a.value(QLatin1String("Top")));
        o.width = toPixels(a.value(QLatin1String("Width")));
        o.height = toPixels(a.value(QLatin1String("Height")));
        // Only lines may keep a negative width or height.
        if (o.kind != ObjectKind::Line) {
            o.width = qMax(0.0, o.width);
            o.height = qMax(0.0, o.height);
        }
        o.visible = toBool(a.value(QLatin1String("Visible")), true);
        o.events = readEvents(a);
        o.dataField = a.value(QLatin1String("DataField")).toString();
        // The data set is read only for bound objects, just as writeObject writes it only together
        // with a DataField.
        if (!o.dataField.isEmpty())
            o.dataSet = userNameOf(a);
        // The first key present wins, in this order. Only Memo.UTF8 goes through the per-byte
        // decoding.
        for (const char *k : {"Memo.UTF8W", "Memo.UTF8", "Memo.Text", "Text"}) {
            const QLatin1String key(k);
            if (a.hasAttribute(key)) {
                const QString raw = a.value(key).toString();
                o.text = key == QLatin1String("Memo.UTF8") ? utf8MemoText(raw) : textLines(raw);
                break;
            }
        }
        if (a.hasAttribute(QLatin1String("Font.Name")))
            o.fontName = a.value(QLatin1String("Font.Name")).toString();
        if (a.hasAttribute(QLatin1String("Font.Height"))) {
            // Font.Height is in pixels at 96 dpi, usually negative: -12 becomes 12 × 72 / 96 = 9
            // pt. Non-numeric text uses -12, and Font.Height wins over Font.Size.
            double h = std::abs(toNumber(a.value(QLatin1String("Font.Height")), -12));
            o.fontSize = h * 72.0 / 96.0;
        } else if (a.hasAttribute(QLatin1String("Font.Size"))) {
            o.fontSize = toNumber(a.value(QLatin1String("Font.Size")), 9);
        }
        // Zero, negative or oversized sizes, from either attribute, all become 9 pt.
        if (o.fontSize <= 0 || o.fontSize > 500)
            o.fontSize = 9;
        const int style = fontStyle(a.value(QLatin1String("Font.Style")));
        o.bold = style & 1;
        o.italic = style & 2;
        o.underline = style & 4;
        o.strikeOut = style & 8;
        o.fontColor = templateColor(a.value(QLatin1String("Font.Color")), Qt::black);
        // clNone gives an invalid colour, and text is then drawn black so that it always has a
        // colour.
        if (!o.fontColor.isValid())
            o.fontColor = Qt::black;
        const auto h = a.value(QLatin1String("HAlign"));
        // Unknown or missing values give left here and top below.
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
        o.decimalSeparator = a.value(QLatin1String("DisplayFormat.DecimalSeparator")).toString();
        o.thousandSeparator = a.value(QLatin1String("DisplayFormat.ThousandSeparator")).toString();
        o.hideZeros = toBool(a.value(QLatin1String("HideZeros")), false);
        o.allowExpressions = toBool(a.value(QLatin1String("AllowExpressions")), true);
        o.frameLines = frameLines(a.value(QLatin1String("Frame.Typ")));
        o.frameWidth = toNumber(a.value(QLatin1String("Frame.Width")), 1);
        // A width of zero or less, or over 100, becomes 1.
        if (o.frameWidth <= 0 || o.frameWidth > 100)
            o.frameWidth = 1;
        // The frame colour keeps clNone as an invalid colour, unlike the font colour. For the fill
        // below, a missing attribute, clNone and clDefault all give an invalid QColor, which the
        // model reads as transparent.
        o.frameColor = templateColor(a.value(QLatin1String("Frame.Color")), Qt::black);
        // Older files give the fill as Color, newer ones as Fill.BackColor.
        o.fill = templateColor(a.value(QLatin1String(a.hasAttribute(QLatin1String("Fill.BackColor")) ? "Fill.BackColor" : "Color")), QColor());
        o.diagonal = toBool(a.value(QLatin1String("Diagonal")), false);
        const auto sh = a.value(QLatin1String("Shape"));
        o.shape = sh == u"skRoundRectangle" ? ShapeKind::RoundRectangle : sh == u"skEllipse" ? ShapeKind::Ellipse
                : sh == u"skTriangle" ? ShapeKind::Triangle : sh == u"skDiamond" ? ShapeKind::Diamond
                : sh == u"skDiagonal1" ? ShapeKind::Diagonal1 : sh == u"skDiagonal2" ? ShapeKind::Diagonal2
                : ShapeKind::Rectangle;
        o.keepAspect = toBool(a.value(QLatin1String("KeepAspectRatio")), true);
        // Read for every kind; only subreports use it.
        o.subreportPage = a.value(QLatin1String("Page")).toString();
        // Picture.PropData on any other kind is ignored.
        if (o.kind == ObjectKind::Picture && a.hasAttribute(QLatin1String("Picture.PropData"))) {
            o.picture = pictureFromPropData(a.value(QLatin1String("Picture.PropData")).toString());
            if (o.picture.isEmpty())
                notes << QStringLiteral("第 %1 行：图片 %2 的格式不支持，已忽略").arg(x.lineNumber()).arg(o.name);
        }
        // Nested elements (formats, highlights) are not used.
        x.skipCurrentElement();
    }
};

// Characters XML cannot hold (controls other than tab and line breaks, U+FFFE,
// U+FFFF, halves of surrogate pairs standing alone) are written as U+FFFD:
// whatever the program or the designer put in a text, the file loads again.
QString xmlSafe(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is stepped over as a whole, so only unpaired halves are replaced.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Tab, line feed and carriage return are kept because memo and script text carry line
        // breaks.
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF || c.isSurrogate())
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

void attr(QXmlStreamWriter &w, const QString &name, const QString &value)
{
    // Every attribute the writer emits passes through here, so no character XML cannot hold
    // reaches the file.
    w.writeAttribute(name, xmlSafe(value));
}

void writeEvents(QXmlStreamWriter &w, const ScriptEvents &events)
{
    // Handlers are written back under the attribute names they were read from.
    for (const auto &[name, handler] : events)
        attr(w, name, handler);
}

QString objectElement(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("TfrxMemoView");
    case ObjectKind::Line: return QStringLiteral("TfrxLineView");
    case ObjectKind::Shape: return QStringLiteral("TfrxShapeView");
    case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
    case ObjectKind::Subreport:
        return QStringLiteral("TfrxSubreport");
    }
    // Reached only for a value outside the enum, which would give an element with an empty name.
    return {};
}

// Writes one object element: common attributes first, then those of its kind. Many defaults are
// left out, and the reader restores them when they are missing.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(objectElement(o.kind));
    attr(w, QStringLiteral("Name"), o.name);
    attr(w, QStringLiteral("Left"), num(o.left));
    attr(w, QStringLiteral("Top"), num(o.top));
    attr(w, QStringLiteral("Width"), num(o.width));
    attr(w, QStringLiteral("Height"), num(o.height));
    if (!o.visible)
        attr(w, QStringLiteral("Visible"), QStringLiteral("False"));
    writeEvents(w, o.events);
    // The fill is written under the older Color name. The reader falls back to Color when
    // Fill.BackColor is absent, so the fill loads again; a transparent fill is simply omitted.
    if (o.fill.isValid())
        attr(w, QStringLiteral("Color"), templateColorText(o.fill));
    // No frame lines means no attribute, and a missing attribute reads back as 0.
    if (o.frameLines)
        attr(w, QStringLiteral("Frame.Typ"), QString::number(o.frameLines));
    attr(w, QStringLiteral("Frame.Width"), num(o.frameWidth));
    // An invalid frame colour is written as the none value and reads back as invalid.
    attr(w, QStringLiteral("Frame.Color"), templateColorText(o.frameColor));
    switch (o.kind) {
    case ObjectKind::Memo: {
        attr(w, QStringLiteral("Font.Name"), o.fontName);
        // The inverse of the reader: points become negative pixels, so 9 pt is written as -12.
        attr(w, QStringLiteral("Font.Height"), num(-o.fontSize * 96.0 / 72.0));
        attr(w, QStringLiteral("Font.Style"),
                         QString::number(int(o.bold) | int(o.italic) << 1 | int(o.underline) << 2 | int(o.strikeOut) << 3));
        attr(w, QStringLiteral("Font.Color"), templateColorText(o.fontColor));
        attr(w, QStringLiteral("ParentFont"), QStringLiteral("False"));
        attr(w, QStringLiteral("HAlign"), o.hAlign == Qt::AlignRight ? QStringLiteral("haRight")
                         : o.hAlign == Qt::AlignHCenter ? QStringLiteral("haCenter")
                         : o.hAlign == Qt::AlignJustify ? QStringLiteral("haBlock") : QStringLiteral("haLeft"));
        attr(w, QStringLiteral("VAlign"), o.vAlign == Qt::AlignBottom ? QStringLiteral("vaBottom")
                         : o.vAlign == Qt::AlignVCenter ? QStringLiteral("vaCenter") : QStringLiteral("vaTop"));
        if (!o.wordWrap)
            attr(w, QStringLiteral("WordWrap"), QStringLiteral("False"));
        if (o.stretch != StretchMode::None)
            attr(w, QStringLiteral("StretchMode"), o.stretch == StretchMode::MaxHeight
                             ? QStringLiteral("smMaxHeight") : QStringLiteral("smActualHeight"));
        if (o.displayKind != DisplayKind::Text) {
            attr(w, QStringLiteral("DisplayFormat.Kind"), o.displayKind == DisplayKind::Numeric ? QStringLiteral("fkNumeric")
                             : o.displayKind == DisplayKind::DateTime ? QStringLiteral("fkDateTime") : QStringLiteral("fkBoolean"));
            // The format string is written only together with a non-text kind.
            attr(w, QStringLiteral("DisplayFormat.FormatStr"), o.displayFormat);
        }
        if (!o.decimalSeparator.isEmpty())
            attr(w, QStringLiteral("DisplayFormat.DecimalSeparator"), o.decimalSeparator);
        if (!o.thousandSeparator.isEmpty())
            attr(w, QStringLiteral("DisplayFormat.ThousandSeparator"), o.thousandSeparator);
        if (!o.dataField.isEmpty()) {
            if (!o.dataSet.isEmpty())
                attr(w, QStringLiteral("DataSetName"), o.dataSet);
            attr(w, QStringLiteral("DataField"), o.dataField);
        }
        if (o.hideZeros)
            attr(w, QStringLiteral("HideZeros"), QStringLiteral("True"));
        if (!o.allowExpressions)
            attr(w, QStringLiteral("AllowExpressions"), QStringLiteral("False"));
        QString text = o.text;
        // The model uses '\n'; the file uses "\r\n", which textLines turns back into '\n' on
        // reading.
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        attr(w, QStringLiteral("Text"), text);
        break;
    }
    case ObjectKind::Line:
        if (o.diagonal)
            attr(w, QStringLiteral("Diagonal"), QStringLiteral("True"));
        break;
    case ObjectKind::Shape: {
        static const char *names[] = {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiamond",
                                      "skDiagonal1", "skDiagonal2"};
        // The table follows the order of ShapeKind, so the enum value indexes it directly.
        attr(w, QStringLiteral("Shape"), QString::fromLatin1(names[int(o.shape)]));
        break;
    }
    case ObjectKind::Picture:
        // Both values are written because the reader defaults to true.
        attr(w, QStringLiteral("KeepAspectRatio"), o.keepAspect ? QStringLiteral("True") : QStringLiteral("False"));
        if (!o.picture.isEmpty())
            attr(w, QStringLiteral("Picture.PropData"), propDataFromPicture(o.picture));
        break;
    case ObjectKind::Subreport:
        attr(w, QStringLiteral("Page"), o.subreportPage);
        break;
    }
    w.writeEndElement();
}

}  // namespace

bool ReportTemplate::isSubreportPage(const QString &pageName) const
{
    // A subreport inside the page it names does not count. Names compare without regard to case.
    for (const ReportPage &p : pages)
        for (const ReportBand &b : p.bands)
            for (const ReportObject &o : b.objects)
                if (o.kind == ObjectKind::Subreport && o.subreportPage.compare(pageName, Qt::CaseInsensitive) == 0
                    && p.name.compare(pageName, Qt::CaseInsensitive) != 0)
                    return true;
    return false;
}

QString bandKindElement(BandKind kind)
{
    // A reverse lookup that skips TfrxSubdetailData, so DetailData always writes TfrxDetailData
    // whatever the hash order.
    for (auto it = bandElements().begin(); it != bandElements().end(); ++it)
        if (it.value() == kind && it.key() != QLatin1String("TfrxSubdetailData"))
            return it.key();
    return {};
}

TemplateLoadResult readTemplate(const QByteArray &xml)
{
    QString text, encodingNote;
    TemplateLoadResult r;
    // A decoding failure returns with only the error set and no notes.
    if (!decodeTemplateBytes(xml, &text, &r.error, &encodingNote))
        return r;
    // This runs after the encoding is settled, so the declaration's version only matters to the
    // XML reader.
    acceptXml11(text);
    r = Reader(text).run();
    // The encoding note goes in front of the script note that run put first.
    if (!encodingNote.isEmpty())
        r.notes.prepend(encodingNote);
    return r;
}

TemplateLoadResult readTemplateFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        TemplateLoadResult r;
        r.error = QStringLiteral("无法打开模板文件 %1：%2").arg(path, f.errorString());
        return r;
    }
    // The whole file is read into memory before decoding.
    return readTemplate(f.readAll());
}

QByteArray writeTemplate(const ReportTemplate &rep)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("TfrxReport"));
    attr(w, QStringLiteral("Version"), QStringLiteral("4.0"));
    attr(w, QStringLiteral("ScriptLanguage"), rep.scriptLanguage);
    // An empty script is written as the skeleton that isEmptyScript treats as no script, so
    // reloading adds no script note.
    QString script = rep.scriptText.isEmpty() ? QStringLiteral("begin\n\nend.") : rep.scriptText;
    script.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    attr(w, QStringLiteral("ScriptText.Text"), script);
    w.writeStartElement(QStringLiteral("Datasets"));
    // Only DataSetName is written. On reload, userNameOf finds it directly, without any component
    // names.
    for (const QString &ds : rep.dataSets) {
        w.writeStartElement(QStringLiteral("item"));
        attr(w, QStringLiteral("DataSetName"), ds);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Variables"));
    for (const ReportVariable &v : rep.variables) {
        w.writeStartElement(QStringLiteral("item"));
        attr(w, QStringLiteral("Name"), v.name);
        attr(w, QStringLiteral("Value"), v.expression);
        w.writeEndElement();
    }
    w.writeEndElement();
    for (const ReportPage &p : rep.pages) {
        w.writeStartElement(QStringLiteral("TfrxReportPage"));
        attr(w, QStringLiteral("Name"), p.name);
        attr(w, QStringLiteral("PaperWidth"), num(p.paperWidth));
        attr(w, QStringLiteral("PaperHeight"), num(p.paperHeight));
        attr(w, QStringLiteral("LeftMargin"), num(p.leftMargin));
        attr(w, QStringLiteral("RightMargin"), num(p.rightMargin));
        attr(w, QStringLiteral("TopMargin"), num(p.topMargin));
        attr(w, QStringLiteral("BottomMargin"), num(p.bottomMargin));
        if (p.landscape)
            attr(w, QStringLiteral("Orientation"), QStringLiteral("poLandscape"));
        if (!p.titleBeforeHeader)
            attr(w, QStringLiteral("TitleBeforeHeader"), QStringLiteral("False"));
        writeEvents(w, p.events);
        for (const ReportBand &b : p.bands) {
            w.writeStartElement(bandKindElement(b.kind));
            attr(w, QStringLiteral("Name"), b.name);
            attr(w, QStringLiteral("Top"), num(b.top));
            attr(w, QStringLiteral("Height"), num(b.height));
            // Band width is not kept in the model but comes from the page's printable width. A4
            // with 10 mm margins gives 190 × 96 / 25.4, written as 718.11024.
            attr(w, QStringLiteral("Width"), num(p.printableWidth()));
            if (!b.dataSet.isEmpty())
                attr(w, QStringLiteral("DataSetName"), b.dataSet);
            // A row count of 0 is omitted, and a missing attribute reads back as 0.
            if (b.rowCount)
                attr(w, QStringLiteral("RowCount"), QString::number(b.rowCount));
            if (!b.printOnFirstPage)
                attr(w, QStringLiteral("PrintOnFirstPage"), QStringLiteral("False"));
            if (!b.printOnLastPage)
                attr(w, QStringLiteral("PrintOnLastPage"), QStringLiteral("False"));
            if (b.stretched)
                attr(w, QStringLiteral("Stretched"), QStringLiteral("True"));
            if (b.startNewPage)
                attr(w, QStringLiteral("StartNewPage"), QStringLiteral("True"));
            if (b.reprintOnNewPage)
                attr(w, QStringLiteral("ReprintOnNewPage"), QStringLiteral("True"));
            if (b.keepTogether)
                attr(w, QStringLiteral("KeepTogether"), QStringLiteral("True"));
            if (!b.visible)
                attr(w, QStringLiteral("Visible"), QStringLiteral("False"));
            writeEvents(w, b.events);
            if (!b.condition.isEmpty())
                attr(w, QStringLiteral("Condition"), b.condition);
            if (!b.child.isEmpty())
                attr(w, QStringLiteral("Child"), b.child);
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
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile f(path);
    // The steps run in order and stop at the first failure. *error, when given, receives the
    // file's message.
    if (!f.open(QIODevice::WriteOnly) || f.write(writeTemplate(rep)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace report
