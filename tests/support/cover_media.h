// Audio files with an embedded cover picture for the tests, made by ffmpeg
// (lame's tone where the text tags matter), and pictures to put in them.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "tests/spine/real_media.h"

namespace quorvex::testing {

// A picture of w x h pixels: left half `left`, right half `right` (so that
// a stretched or mirrored copy shows), saved as JPEG or PNG by the suffix.
inline bool MakePicture(const QString& path, int w, int h, QColor left, QColor right) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) image.setPixel(x, y, (x < w / 2 ? left : right).rgb());
    }
    return image.save(path, nullptr, 95);
}

// `source` (any audio file ffmpeg reads) with `picture` attached as its front
// cover, the audio stream copied; MP3 gets an ID3v2.3 tag, FLAC a picture
// block.
inline bool AttachPicture(const QString& source, const QString& picture, const QString& out) {
    return Run("ffmpeg", {"-loglevel", "error", "-y", "-i", source, "-i", picture, "-map", "0:a",
                          "-map", "1", "-c", "copy", "-disposition:v", "attached_pic",
                          "-metadata:s:v", "comment=Cover (front)", "-id3v2_version", "3", out});
}

}  // namespace quorvex::testing
