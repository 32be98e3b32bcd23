#include "tags/cover_art.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "platform/regular_file.h"
#include "tags/log.h"

namespace quorvex::tags {

namespace {

QImage DecodeFrom(QIODevice* device) {
    QImageReader reader(device);
    const QSize size = reader.size();  // from the header, before any pixel is read
    if (!size.isValid() || size.width() > kMaxArtSide || size.height() > kMaxArtSide) return {};
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

// A picture file as read from outside: a regular file, bounded.
QByteArray ReadPictureFile(const QString& path) {
    return platform::ReadRegularFile(path, VBMP3_MAX_PICTURE).value_or(QByteArray());
}

bool IsJpegOrPng(const QByteArray& b) {
    return b.startsWith("\xFF\xD8\xFF") || b.startsWith("\x89PNG\r\n\x1A\n");
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > VBMP3_MAX_PICTURE) return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    return DecodeFrom(&buffer);
}

QStringList FolderImagesOf(const QString& trackPath) {
    const QDir folder = QFileInfo(trackPath).dir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Readable, QDir::Name);
    QStringList found;
    for (const char* name : {"cover", "folder", "front"}) {
        for (const char* ext : {".jpg", ".jpeg", ".png"}) {
            const QString wanted = QString::fromLatin1(name) + QString::fromLatin1(ext);
            if (entries.contains(wanted)) found << folder.filePath(wanted);
            for (const QString& e : entries) {
                if (e != wanted && e.compare(wanted, Qt::CaseInsensitive) == 0)
                    found << folder.filePath(e);
            }
        }
    }
    return found;
}

CoverArt FindCoverArt(platform::Decoder& decoder, const QString& trackPath) {
    CoverArt art;
    if (trackPath.isEmpty()) return art;
    const QByteArray embedded = platform::ReadPicture(decoder, trackPath);
    if (!embedded.isEmpty()) {
        art.image = DecodePicture(embedded);
        if (!art.isNull()) {
            art.bytes = embedded;
            return art;
        }
        qCWarning(lcTags, "the picture in %s does not decode", qPrintable(trackPath));
    }
    for (const QString& file : FolderImagesOf(trackPath)) {
        art.image = DecodePicture(ReadPictureFile(file));
        if (!art.isNull()) {
            art.file = file;
            return art;
        }
    }
    return art;
}

QByteArray PictureFileForTag(const QString& path) {
    const QByteArray bytes = ReadPictureFile(path);
    if (!IsJpegOrPng(bytes) || DecodePicture(bytes).isNull()) return {};
    return bytes;
}

}  // namespace quorvex::tags
