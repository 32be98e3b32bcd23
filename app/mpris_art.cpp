#include "app/mpris_art.h"

#include <utime.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "app/log.h"

namespace quorvex::app {

namespace {

// The copies' names: 40 hexadecimal digits and an image suffix.
const QRegularExpression& CopyName() {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{40}\\.[a-z]{3,4}$"));
    return re;
}

QString SuffixOf(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format == "jpeg" || format.isEmpty()) return QStringLiteral("jpg");
    return QString::fromLatin1(format).left(4);
}

}  // namespace

ArtCache::ArtCache(QString folder) : folder_(std::move(folder)) {}

QString ArtCache::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quorvex/art");
}

QString ArtCache::UrlFor(const tags::CoverArt& art) {
    if (art.isNull()) return {};
    if (!art.file.isEmpty()) return QUrl::fromLocalFile(art.file).toString(QUrl::FullyEncoded);
    if (!QDir().mkpath(folder_)) {
        qCWarning(lcApp, "cannot create the art folder %s", qPrintable(folder_));
        return {};
    }
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(art.bytes, QCryptographicHash::Sha1).toHex()) +
        '.' + SuffixOf(art.bytes);
    const QString path = folder_ + '/' + name;
    if (QFileInfo(path).size() == art.bytes.size()) {
        ::utime(QFile::encodeName(path).constData(), nullptr);  // the newest again
    } else {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(art.bytes) != art.bytes.size() ||
            !out.commit()) {
            qCWarning(lcApp, "cannot write the art copy %s: %s", qPrintable(path),
                      qPrintable(out.errorString()));
            return {};
        }
    }
    clean(name);
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

void ArtCache::clean(const QString& keep) {
    QFileInfoList copies;
    for (const QFileInfo& f : QDir(folder_).entryInfoList(QDir::Files, QDir::Time)) {
        if (CopyName().match(f.fileName()).hasMatch() && f.fileName() != keep) copies << f;
    }
    // Newest first: the current one and the newest others stay.
    for (qsizetype i = kKeptArtCopies - 1; i < copies.size(); ++i) {
        QFile::remove(copies[i].filePath());
    }
}

}  // namespace quorvex::app
