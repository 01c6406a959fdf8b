// shdsign: the publisher's side of the online update.
//   shdsign keygen <secret-key-file> <public-key.inc>
//       a new key pair: the secret key (64 bytes, keep it off the repository) and the
//       public key as the initializer the program compiles in (src/shell/ShengJiGongYao.inc)
//   shdsign pack <program> <secret-key-file> <out-dir> [version]
//       out-dir/app.zip, out-dir/app.zip.sig and, with a version, out-dir/vertxt.html
//   shdsign verify <app.zip> <app.zip.sig>
//       checks a package against the key built into this tool and the program
#include "ShengJiBao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Prints the message to stderr with the tool's name in front and returns 1, so each command can
// end with `return fail(...)` and hand that value back as the exit status.
int fail(const QString &text)
{
    std::fprintf(stderr, "shdsign: %s\n", qPrintable(text));
    return 1;
}

// Returns false only when the file cannot be opened; an empty file gives true and empty data,
// which is why pack checks the program's size separately.
bool readFile(const QString &path, QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return true;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Truncate removes any older, longer content. The write counts as done only if opening,
    // writing every byte and flushing all succeed.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

int keygen(const QString &secretPath, const QString &publicPath)
{
    QByteArray pub, sec;
    ShengJi::XinMiYao(pub, sec);
    // An empty public key is taken to mean that generation failed.
    if (pub.isEmpty())
        return fail(QStringLiteral("no key could be made"));
    QByteArray inc = "// The public key update packages are verified with (made by tools/shdsign keygen).\n";
    // Each byte becomes two hex digits, so 10 gives "0x0a". A line break follows every eighth byte
    // (i = 7, 15, …), and a comma follows every byte, the last one included.
    for (int i = 0; i < pub.size(); ++i)
        inc += "0x" + QByteArray::number(quint8(pub[i]), 16).rightJustified(2, '0') + (i % 8 == 7 ? ",\n" : ", ");
    if (!writeFile(secretPath, sec))
        return fail(QStringLiteral("cannot write ") + secretPath);
    // Only the owner may read or write the secret key.
    QFile::setPermissions(secretPath, QFile::ReadOwner | QFile::WriteOwner);
    if (!writeFile(publicPath, inc))
        return fail(QStringLiteral("cannot write ") + publicPath);
    return 0;
}

int pack(const QString &program, const QString &secretPath, const QString &outDir, const QString &version)
{
    QByteArray exe, secret;
    if (!readFile(program, exe) || exe.isEmpty())
        return fail(QStringLiteral("cannot read ") + program);
    if (!readFile(secretPath, secret))
        return fail(QStringLiteral("cannot read ") + secretPath);
    const QByteArray package = ShengJi::DaBao(exe);
    const QByteArray signature = ShengJi::QianMin(package, secret);
    // A single check covers both results, because an empty package or an empty signature is
    // treated as a failure.
    if (package.isEmpty() || signature.isEmpty())
        return fail(QStringLiteral("the secret key is not a signing key"));
    // A failed mkpath is not reported here; it shows up as the write error below.
    QDir().mkpath(outDir);
    if (!writeFile(outDir + QStringLiteral("/app.zip"), package)
        || !writeFile(outDir + QStringLiteral("/app.zip.sig"), signature))
        return fail(QStringLiteral("cannot write into ") + outDir);
    qint64 v = 0;
    if (!version.isEmpty()) {
        // The file holds the parsed number as QByteArray::number formats it, not the argument's
        // raw text. It is written only after app.zip and app.zip.sig exist.
        if (!ShengJi::JieXiBanBen(version.toLatin1(), v))
            return fail(QStringLiteral("the version must be a decimal number"));
        if (!writeFile(outDir + QStringLiteral("/vertxt.html"), QByteArray::number(v)))
            return fail(QStringLiteral("cannot write into ") + outDir);
    }
    return 0;
}

int verify(const QString &packagePath, const QString &signaturePath)
{
    QByteArray package, signature, exe;
    if (!readFile(packagePath, package) || !readFile(signaturePath, signature))
        return fail(QStringLiteral("cannot read the package or its signature"));
    // The signature is checked against the built-in key before anything is unpacked, so JieBao
    // only sees signed data.
    if (!ShengJi::YanQian(package, signature, ShengJi::GongYao()))
        return fail(QStringLiteral("the signature does not match"));
    if (!ShengJi::JieBao(package, exe))
        return fail(QStringLiteral("the package is damaged"));
    std::printf("ok: %lld bytes\n", static_cast<long long>(exe.size()));
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Dropping the program name leaves the subcommand in a[0].
    const QStringList a = app.arguments().mid(1);
    if (a.size() == 3 && a[0] == QLatin1String("keygen"))
        return keygen(a[1], a[2]);
    if ((a.size() == 4 || a.size() == 5) && a[0] == QLatin1String("pack"))
        return pack(a[1], a[2], a[3], a.value(4));
    if (a.size() == 3 && a[0] == QLatin1String("verify"))
        return verify(a[1], a[2]);
    // Any other word or argument count prints the usage and exits with 1.
    return fail(QStringLiteral("usage: shdsign keygen <secret> <public.inc> | pack <program> <secret> <out-dir> "
                               "[version] | verify <app.zip> <app.zip.sig>"));
}
