// The cover art of a track: the picture embedded in its tag (through the
// decoder), else an image file beside it named cover, folder or front
// (.jpg, .jpeg or .png, any letter case). A picture that does not decode,
// is larger than the decoder's limit or has more than kMaxArtSide pixels on
// a side is no picture.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/decoder.h"

namespace quorvex::tags {

inline constexpr int kMaxArtSide = 8192;

struct CoverArt {
    QImage image;      // null: no art
    QByteArray bytes;  // the embedded picture's bytes (empty for a folder image)
    QString file;      // the folder image's path (empty for an embedded picture)
    bool isNull() const { return image.isNull(); }
};

// The image of picture bytes; null when they are no image we read, or too
// large.
QImage DecodePicture(const QByteArray& bytes);

// "cover", "folder" and "front" with ".jpg", ".jpeg" or ".png" in the
// track's folder, in that order of names and extensions; of one name the
// exact spelling comes before other letter cases.
QStringList FolderImagesOf(const QString& trackPath);

// The embedded picture when it decodes, else the first folder image that
// decodes, else null art.
CoverArt FindCoverArt(platform::Decoder& decoder, const QString& trackPath);

// A JPEG or PNG file for a tag: its bytes when it is one (by its first bytes),
// decodes, and fits the decoder's limit; empty otherwise.
QByteArray PictureFileForTag(const QString& path);

}  // namespace quorvex::tags
